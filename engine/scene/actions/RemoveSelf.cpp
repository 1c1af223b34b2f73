/*
 * An instant action that detaches its target from its parent, passing the cleanup flag through.
 * Clone and reverse both build an identical action with the same flag.
 */
#include "engine/scene/actions/RemoveSelf.h"

#include <new>

#include "engine/scene/Node.h"

namespace dk {

RemoveSelf* RemoveSelf::create(bool cleanup) {
    auto* action = new (std::nothrow) RemoveSelf(cleanup);
    if (action) action->autorelease();
    return action;
}

RemoveSelf* RemoveSelf::clone() const { return create(_cleanup); }

RemoveSelf* RemoveSelf::reverse() const { return create(_cleanup); }

void RemoveSelf::update(float) {
    if (_target) _target->removeFromParent(_cleanup);
}

}  // namespace dk
