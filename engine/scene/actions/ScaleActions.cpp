/*
 * Scales a node linearly from the scale it has at start. ScaleTo stores end scales and computes
 * per-axis deltas to them. ScaleBy stores multiplicative factors in the same end fields, lets
 * ScaleTo record the start, then replaces the deltas with start × factor - start.
 */
#include "engine/scene/actions/ScaleActions.h"

#include <new>

#include "engine/scene/Node.h"

namespace dk {

bool ScaleTo::initWithDuration(float duration, float sx, float sy, float sz) {
    ActionInterval::initWithDuration(duration);
    _endX = sx;
    _endY = sy;
    _endZ = sz;
    return true;
}

ScaleTo* ScaleTo::create(float duration, float scale) { return create(duration, scale, scale, scale); }

// With two values, z is driven to 1, so a node whose z scale is not 1 changes on z as well.
ScaleTo* ScaleTo::create(float duration, float sx, float sy) { return create(duration, sx, sy, 1.0f); }

ScaleTo* ScaleTo::create(float duration, float sx, float sy, float sz) {
    auto* action = new (std::nothrow) ScaleTo();
    if (!action) return nullptr;
    action->initWithDuration(duration, sx, sy, sz);
    action->autorelease();
    return action;
}

ScaleTo* ScaleTo::clone() const { return create(_duration, _endX, _endY, _endZ); }

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startX = target->getScaleX();
    _startY = target->getScaleY();
    _startZ = target->getScaleZ();
    _deltaX = _endX - _startX;
    _deltaY = _endY - _startY;
    _deltaZ = _endZ - _startZ;
}

void ScaleTo::update(float t) {
    if (!_target) return;
    _target->setScaleX(_startX + _deltaX * t);
    _target->setScaleY(_startY + _deltaY * t);
    _target->setScaleZ(_startZ + _deltaZ * t);
}

ScaleBy* ScaleBy::create(float duration, float scale) { return create(duration, scale, scale, scale); }

// Here z gets the factor 1, which leaves the z scale as it is.
ScaleBy* ScaleBy::create(float duration, float sx, float sy) { return create(duration, sx, sy, 1.0f); }

ScaleBy* ScaleBy::create(float duration, float sx, float sy, float sz) {
    auto* action = new (std::nothrow) ScaleBy();
    if (!action) return nullptr;
    action->initWithDuration(duration, sx, sy, sz);
    action->autorelease();
    return action;
}

// Clones copy the factors, not the computed deltas; those are rebuilt when the clone starts.
ScaleBy* ScaleBy::clone() const { return create(_duration, _endX, _endY, _endZ); }

ScaleBy* ScaleBy::reverse() const {
    if (_endX == 0.0f || _endY == 0.0f || _endZ == 0.0f) return nullptr;
    return create(_duration, 1.0f / _endX, 1.0f / _endY, 1.0f / _endZ);
}

void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    // Example: start 2 and factor 1.5 give a delta of 2 × 1.5 - 2 = 1, so the update ends at 3.
    _deltaX = _startX * _endX - _startX;
    _deltaY = _startY * _endY - _startY;
    _deltaZ = _startZ * _endZ - _startZ;
}

}  // namespace dk
