/*
 * Creates an action with a non-throwing new, hands it to the autorelease pool, and returns null
 * when allocation fails.
 */
#include "engine/scene/Action.h"

#include <new>

namespace dk {

Action* Action::create() {
    auto* action = new (std::nothrow) Action();
    if (action) action->autorelease();
    return action;
}

}  // namespace dk
