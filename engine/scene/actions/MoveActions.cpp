/*
 * Moves a node along a straight line by scaling a 3D offset by the action's progress. MoveBy
 * records the start position and the last position it set. Each update folds any change made since
 * then into the start, so other movers add up. MoveTo reuses that path, turning its end point into
 * an offset when it starts.
 */
#include "engine/scene/actions/MoveActions.h"

#include <new>

#include "engine/scene/Node.h"

namespace dk {

MoveBy* MoveBy::create(float duration, const Vec2& delta) { return create(duration, Vec3(delta.x, delta.y, 0.0f)); }

MoveBy* MoveBy::create(float duration, const Vec3& delta) {
    auto* action = new (std::nothrow) MoveBy();
    if (!action) return nullptr;
    action->initWithDuration(duration);
    action->_delta = delta;
    action->autorelease();
    return action;
}

MoveBy* MoveBy::clone() const { return create(_duration, _delta); }

MoveBy* MoveBy::reverse() const { return create(_duration, _delta * -1.0f); }

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = target->getPosition3D();
    _previous = _start;
}

void MoveBy::update(float t) {
    if (!_target) return;
    // Whatever moved the node since the last update is added in.
    const Vec3 current = _target->getPosition3D();
    // Example: start (0,0), delta (100,0); at t 0.5 it sets (50,0). If other code then shifts the
    // node to (50,10), start becomes (0,10) and t 1 lands at (100,10).
    _start = _start + (current - _previous);
    const Vec3 position = _start + _delta * t;
    _target->setPosition3D(position);
    _previous = position;
}

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    return create(duration, Vec3(position.x, position.y, 0.0f));
}

MoveTo* MoveTo::create(float duration, const Vec3& position) {
    auto* action = new (std::nothrow) MoveTo();
    if (!action) return nullptr;
    action->initWithDuration(duration);
    action->_end = position;
    action->autorelease();
    return action;
}

MoveTo* MoveTo::clone() const { return create(_duration, _end); }

void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    _delta = _end - target->getPosition3D();
}

}  // namespace dk
