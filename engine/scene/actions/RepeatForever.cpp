/*
 * Loops an interval action without end by stepping it with the frame delta. Once the inner action
 * reports done, it is restarted on the same target. The time by which the finished cycle ran past
 * its duration is handed to the restarted cycle, so the loop does not drift.
 */
#include "engine/scene/actions/RepeatForever.h"

#include <cmath>
#include <new>

#include "engine/core/base/Log.h"

namespace dk {

RepeatForever* RepeatForever::create(ActionInterval* action) {
    auto* repeat = new (std::nothrow) RepeatForever();
    if (!repeat) return nullptr;
    if (!repeat->initWithAction(action)) {
        repeat->release();
        return nullptr;
    }
    repeat->autorelease();
    return repeat;
}

bool RepeatForever::initWithAction(ActionInterval* action) {
    if (!action) {
        log("RepeatForever::initWithAction error:action is nullptr!");
        return false;
    }
    _innerAction.reset(action);
    return true;
}

RepeatForever::~RepeatForever() = default;

RepeatForever* RepeatForever::clone() const {
    return _innerAction ? create(dynamic_cast<ActionInterval*>(_innerAction->clone())) : nullptr;
}

RepeatForever* RepeatForever::reverse() const {
    return _innerAction ? create(dynamic_cast<ActionInterval*>(_innerAction->reverse())) : nullptr;
}

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _innerAction->startWithTarget(target);
}

void RepeatForever::step(float dt) {
    _innerAction->step(dt);
    if (!_innerAction->isDone()) return;
    const float duration = _innerAction->getDuration();
    float overshoot = _innerAction->getElapsed() - duration;
    // Overshoot beyond a whole cycle is wrapped: duration 2 and elapsed 7 give an overshoot of 5,
    // reduced to 1, and the whole skipped cycles are dropped.
    if (overshoot > duration) overshoot = std::fmod(overshoot, duration);
    _innerAction->startWithTarget(_target);
    _innerAction->step(0.0f);  // the first tick: progress 0
    _innerAction->step(overshoot);
}

}  // namespace dk
