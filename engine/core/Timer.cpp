#include "engine/core/Timer.h"

#include <utility>

#include "engine/core/Scheduler.h"

namespace dk {

Timer::~Timer() = default;

void Timer::setupTimerWithInterval(float seconds, std::uint32_t repeat, float delay) {
    _elapsed = -1.0f;
    _interval = seconds;
    _delay = delay;
    _useDelay = delay > 0.0f;
    _repeat = repeat;
    _runForever = repeat == Scheduler::REPEAT_FOREVER;
    _timesExecuted = 0;
    _aborted = false;
}

void Timer::cancelUnlessAborted() {
    // An aborted timer is already off its scheduler; cancelling by key again could only hit a new timer
    // that its own callback scheduled under the same key.
    if (!_aborted) {
        cancel();
    }
}

bool Timer::isExhausted() const { return !_runForever && _timesExecuted > _repeat; }

void Timer::update(float dt) {
    // The first update only starts the clock; its delta is not counted.
    if (_elapsed == -1.0f) {
        _elapsed = 0.0f;
        _timesExecuted = 0;
        return;
    }
    _elapsed += dt;

    if (_useDelay) {
        if (_elapsed < _delay) {
            return;
        }
        trigger(_delay);
        _elapsed -= _delay;
        ++_timesExecuted;
        _useDelay = false;
        if (isExhausted()) {
            cancelUnlessAborted();
            return;
        }
    }

    // With no interval the timer fires once per update with everything accumulated.
    const float step = _interval > 0.0f ? _interval : _elapsed;
    while (_elapsed >= step && !_aborted) {
        trigger(step);
        const float before = _elapsed;
        _elapsed -= step;
        ++_timesExecuted;
        if (isExhausted()) {
            cancelUnlessAborted();
            return;
        }
        // A step too small to change a huge elapsed time would otherwise loop for ever.
        if (_elapsed <= 0.0f || _elapsed == before) {
            break;
        }
    }
}

bool TimerTargetSelector::initWithSelector(Scheduler* scheduler, ScheduleSelector selector, Ref* target, float seconds,
                                           std::uint32_t repeat, float delay) {
    _scheduler = scheduler;
    _target = target;
    _selector = selector;
    setupTimerWithInterval(seconds, repeat, delay);
    return true;
}

void TimerTargetSelector::trigger(float dt) {
    if (_target != nullptr && _selector != nullptr) {
        (_target->*_selector)(dt);
    }
}

void TimerTargetSelector::cancel() { _scheduler->unschedule(_selector, _target); }

bool TimerTargetCallback::initWithCallback(Scheduler* scheduler, ScheduleCallback callback, void* target,
                                           std::string key, float seconds, std::uint32_t repeat, float delay) {
    _scheduler = scheduler;
    _target = target;
    _callback = std::move(callback);
    _key = std::move(key);
    setupTimerWithInterval(seconds, repeat, delay);
    return true;
}

void TimerTargetCallback::trigger(float dt) {
    if (_callback) {
        _callback(dt);
    }
}

void TimerTargetCallback::cancel() { _scheduler->unschedule(_key, _target); }

}  // namespace dk
