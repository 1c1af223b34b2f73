/*
 * Runs an inner finite action a fixed number of times, over a duration of times × inner duration.
 * Progress t is split into equal shares, and _nextDt marks where the current share ends. Crossing
 * that mark finishes the inner action at 1, then stops and restarts it, before the rest of t is
 * fed in as the new repetition's progress.
 */
#include "engine/scene/actions/Repeat.h"

#include <cfloat>
#include <cmath>
#include <new>

#include "engine/scene/actions/ActionInstant.h"

namespace dk {

Repeat* Repeat::create(FiniteTimeAction* action, std::uint32_t times) {
    if (!action) return nullptr;
    auto* repeat = new (std::nothrow) Repeat();
    if (!repeat) return nullptr;
    if (!repeat->initWithAction(action, times)) {
        repeat->release();
        return nullptr;
    }
    repeat->autorelease();
    return repeat;
}

bool Repeat::initWithAction(FiniteTimeAction* action, std::uint32_t times) {
    if (!action) return false;
    initWithDuration(static_cast<float>(times) * action->getDuration());
    _times = times;
    _innerAction.reset(action);
    // Instant inner actions get no partial progress; their whole effect happens at the update(1)
    // calls.
    _actionInstant = dynamic_cast<ActionInstant*>(action) != nullptr;
    _total = 0;
    return true;
}

Repeat::~Repeat() = default;

Repeat* Repeat::clone() const { return _innerAction ? create(_innerAction->clone(), _times) : nullptr; }

Repeat* Repeat::reverse() const { return _innerAction ? create(_innerAction->reverse(), _times) : nullptr; }

void Repeat::startWithTarget(Node* target) {
    _total = 0;
    _nextDt = _innerAction->getDuration() / _duration;
    ActionInterval::startWithTarget(target);
    _innerAction->startWithTarget(target);
}

void Repeat::stop() {
    _innerAction->stop();
    ActionInterval::stop();
}

void Repeat::update(float t) {
    const float share = _innerAction->getDuration() / _duration;
    if (t < _nextDt) {
        _innerAction->update(std::fmod(static_cast<float>(_times) * t, 1.0f));
        return;
    }
    while (_total < _times && t >= _nextDt) {
        _innerAction->update(1.0f);
        ++_total;
        _innerAction->stop();
        _innerAction->startWithTarget(_target);
        _nextDt = share * static_cast<float>(_total + 1);
    }
    // Catches t at 1 when float rounding put _nextDt just above 1, so the last repetition still
    // completes.
    if (std::fabs(t - 1.0f) < FLT_EPSILON && _total < _times) {
        _innerAction->update(1.0f);
        ++_total;
    }
    if (_actionInstant) return;
    if (_total == _times) {
        _innerAction->stop();
    } else {
        // Example: 3 repetitions, share 1/3. Jumping to t 0.7 completes two repetitions, sets
        // _nextDt to 1 and feeds (0.7 - 2/3) × 3 = 0.1.
        _innerAction->update((t - (_nextDt - share)) / share);
    }
}

}  // namespace dk
