/*
 * Moves a progress timer's percentage linearly from its value at start to the stored goal. The
 * target is checked with dynamic_cast on each call, so a target that is not a timer is never
 * touched.
 */
#include "engine/scene/actions/ProgressTo.h"

#include <new>

#include "engine/scene/ProgressTimer.h"

namespace dk {

ProgressTo* ProgressTo::create(float duration, float percentage) {
    auto* action = new (std::nothrow) ProgressTo();
    if (!action) return nullptr;
    action->initWithDuration(duration, percentage);
    action->autorelease();
    return action;
}

bool ProgressTo::initWithDuration(float duration, float percentage) {
    ActionInterval::initWithDuration(duration);
    _to = percentage;
    return true;
}

ProgressTo* ProgressTo::clone() const { return create(_duration, _to); }

void ProgressTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (auto* timer = dynamic_cast<ProgressTimer*>(target)) _from = timer->getPercentage();
}

void ProgressTo::update(float t) {
    // From 20 to 80 at t 0.5 this sets 20 + 60 × 0.5 = 50.
    if (auto* timer = dynamic_cast<ProgressTimer*>(_target)) timer->setPercentage(_from + (_to - _from) * t);
}

}  // namespace dk
