/*
 * A delay is an interval whose update does nothing. Its clone and reverse are each a new delay
 * with the same duration, already raised to at least FLT_EPSILON.
 */
#include "engine/scene/actions/DelayTime.h"

#include <new>

namespace dk {

DelayTime* DelayTime::create(float duration) {
    auto* action = new (std::nothrow) DelayTime();
    if (!action) return nullptr;
    action->initWithDuration(duration);
    action->autorelease();
    return action;
}

DelayTime* DelayTime::clone() const { return create(_duration); }

DelayTime* DelayTime::reverse() const { return create(_duration); }

void DelayTime::update(float) {}

}  // namespace dk
