/*
 * Evaluates a cubic Bezier relative to the node's start and moves the node along it on each
 * update. BezierTo turns its absolute points into offsets from where the node stands when it
 * starts.
 */
#include "engine/scene/actions/BezierActions.h"

#include <cmath>
#include <new>

#include "engine/scene/Node.h"

namespace dk {

namespace {

// The cubic through 0 (the start), c1, c2 and e.
float bezierAt(float c1, float c2, float e, float t) {
    const float u = 1.0f - t;
    // The first term is zero because the curve starts at the origin. At t = 0.5 the weights are
    // 0.375, 0.375 and 0.125, so c1 = 0, c2 = 0 and e = 8 give 1.
    return std::pow(u, 3.0f) * 0.0f + 3.0f * t * u * u * c1 + 3.0f * t * t * u * c2 + std::pow(t, 3.0f) * e;
}

}  // namespace

void BezierBy::update(float t) {
    if (!_target) return;
    const float x = bezierAt(_config.controlPoint1.x, _config.controlPoint2.x, _config.endPosition.x, t);
    const float y = bezierAt(_config.controlPoint1.y, _config.controlPoint2.y, _config.endPosition.y, t);
    // Movement made by others since the last update shifts the start, so this move adds to theirs
    // instead of overwriting it.
    _start += _target->getPosition() - _previous;
    const Vec2 position = _start + Vec2(x, y);
    _target->setPosition(position);
    _previous = position;
}

BezierTo* BezierTo::create(float duration, const BezierConfig& config) {
    auto* action = new (std::nothrow) BezierTo();
    if (!action) return nullptr;
    action->initWithDuration(duration);
    action->_toConfig = config;
    action->autorelease();
    return action;
}

BezierTo* BezierTo::clone() const { return create(_duration, _toConfig); }

void BezierTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = target->getPosition();
    _previous = _start;
    _config.endPosition = _toConfig.endPosition - _start;
    _config.controlPoint1 = _toConfig.controlPoint1 - _start;
    _config.controlPoint2 = _toConfig.controlPoint2 - _start;
}

}  // namespace dk
