/*
 * Step and update do nothing, and clone and reverse each return a new autoreleased empty action.
 */
#include "engine/scene/actions/ExtraAction.h"

#include <new>

namespace dk {

ExtraAction* ExtraAction::create() {
    auto* action = new (std::nothrow) ExtraAction();
    if (action) action->autorelease();
    return action;
}

ExtraAction* ExtraAction::clone() const { return create(); }

ExtraAction* ExtraAction::reverse() const { return create(); }

void ExtraAction::step(float) {}

void ExtraAction::update(float) {}

}  // namespace dk
