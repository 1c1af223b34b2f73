/*
 * Creates the instant action that makes its target visible on update; its clone is a new Show and
 * its reverse is a Hide.
 */
#include "engine/scene/actions/Show.h"

#include <new>

#include "engine/scene/Node.h"
#include "engine/scene/actions/Hide.h"

namespace dk {

Show* Show::create() {
    auto* action = new (std::nothrow) Show();
    if (action) action->autorelease();
    return action;
}

Show* Show::clone() const { return create(); }

ActionInstant* Show::reverse() const { return Hide::create(); }

void Show::update(float) {
    if (_target) _target->setVisible(true);
}

}  // namespace dk
