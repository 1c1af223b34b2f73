#include "engine/scene/actions/ActionInterval.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace dk {

bool ActionInterval::initWithDuration(float d) {
    _duration = std::max(d, FLT_EPSILON);
    _elapsed = 0.0f;
    _firstTick = true;
    return true;
}

bool ActionInterval::isDone() const { return _elapsed + FLT_EPSILON >= _duration; }

void ActionInterval::step(float dt) {
    if (_firstTick) {
        _firstTick = false;
        _elapsed = 0.0f;
    } else {
        _elapsed += dt;
    }
    const float g = _elapsed / _duration;
    float t = g;
    if (g <= 0.0f) {
        t = 0.0f;
    } else if (g >= 1.0f || std::isnan(g) || _elapsed + FLT_EPSILON >= _duration) {
        // The step in which the action counts as done must deliver its end: frame times that add
        // up to just below the duration would otherwise finish it short of update(1), and a
        // sequence would drop its last member.
        t = 1.0f;
    }
    update(t);
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _elapsed = 0.0f;
    _firstTick = true;
}

}  // namespace dk
