/*
 * An instant action whose update makes the target invisible, ignoring t and skipping a null
 * target; reversing it yields a Show.
 */
#include "engine/scene/actions/Hide.h"

#include <new>

#include "engine/scene/Node.h"
#include "engine/scene/actions/Show.h"

namespace dk {

Hide* Hide::create() {
    auto* action = new (std::nothrow) Hide();
    if (action) action->autorelease();
    return action;
}

Hide* Hide::clone() const { return create(); }

ActionInstant* Hide::reverse() const { return Show::create(); }

void Hide::update(float) {
    if (_target) _target->setVisible(false);
}

}  // namespace dk
