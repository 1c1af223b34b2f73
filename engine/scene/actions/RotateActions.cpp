/*
 * Rotates a node in degrees over time, either as two axis rotations (x and y) or as a 3D rotation
 * vector, as chosen by the flag set at creation. The helpers read and write the same pair or
 * triple that the flag picks, so start and applied values share one representation. RotateTo
 * reduces each start component and takes the shorter way; RotateBy adds a fixed delta to the
 * angles read at start.
 */
#include "engine/scene/actions/RotateActions.h"

#include <cmath>
#include <new>

#include "engine/scene/Node.h"

namespace dk {

namespace {

// Reduces the start to within one turn and picks the shorter way; one correction each way only,
// so a destination of 720 from 0 still turns by a full 360.
void shortestTurn(float destination, float& start, float& difference) {
    // fmod keeps the sign of the start: -370 becomes -10, and a destination of 90 then gives a
    // difference of 100.
    start = std::fmod(start, 360.0f);
    difference = destination - start;
    // Example: start 350 and destination 10 give -340, corrected to +20, so the node turns forward
    // by 20 instead of back by 340.
    if (difference > 180.0f) difference -= 360.0f;
    if (difference < -180.0f) difference += 360.0f;
}

void readRotation(const Node* node, bool is3D, Vec3& start) {
    // In the axis form only x and y are read and written; z in the stored vectors has no effect on
    // the node.
    if (is3D) {
        start = node->getRotation3D();
    } else {
        start.x = node->getAxisRotationX();
        start.y = node->getAxisRotationY();
    }
}

void applyRotation(Node* node, bool is3D, const Vec3& angles) {
    if (is3D) {
        node->setRotation3D(angles);
    } else {
        node->setAxisRotationX(angles.x);
        node->setAxisRotationY(angles.y);
    }
}

}  // namespace

RotateTo* RotateTo::create(float duration, float angle) {
    auto* action = new (std::nothrow) RotateTo();
    if (!action) return nullptr;
    action->initWithDuration(duration);
    // Both axis rotations are driven to the same angle.
    action->_destination = Vec3(angle, angle, 0.0f);
    action->_is3D = false;
    action->autorelease();
    return action;
}

RotateTo* RotateTo::create(float duration, const Vec3& angles) {
    auto* action = new (std::nothrow) RotateTo();
    if (!action) return nullptr;
    action->initWithDuration(duration);
    action->_destination = angles;
    action->_is3D = true;
    action->autorelease();
    return action;
}

RotateTo* RotateTo::clone() const {
    return _is3D ? create(_duration, _destination) : create(_duration, _destination.x);
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    readRotation(target, _is3D, _start);
    shortestTurn(_destination.x, _start.x, _difference.x);
    shortestTurn(_destination.y, _start.y, _difference.y);
    shortestTurn(_destination.z, _start.z, _difference.z);
}

void RotateTo::update(float t) {
    if (_target) applyRotation(_target, _is3D, _start + _difference * t);
}

RotateBy* RotateBy::create(float duration, float angle) { return create(duration, angle, angle); }

RotateBy* RotateBy::create(float duration, float angleX, float angleY) {
    auto* action = new (std::nothrow) RotateBy();
    if (!action) return nullptr;
    action->initWithDuration(duration);
    action->_delta = Vec3(angleX, angleY, 0.0f);
    action->_is3D = false;
    action->autorelease();
    return action;
}

RotateBy* RotateBy::create(float duration, const Vec3& angles) {
    auto* action = new (std::nothrow) RotateBy();
    if (!action) return nullptr;
    action->initWithDuration(duration);
    action->_delta = angles;
    action->_is3D = true;
    action->autorelease();
    return action;
}

RotateBy* RotateBy::clone() const { return _is3D ? create(_duration, _delta) : create(_duration, _delta.x, _delta.y); }

RotateBy* RotateBy::reverse() const {
    // The reverse negates each delta, so rotating by 30 and then by its reverse returns to the
    // start angles.
    return _is3D ? create(_duration, _delta * -1.0f) : create(_duration, -_delta.x, -_delta.y);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    readRotation(target, _is3D, _start);
}

void RotateBy::update(float t) {
    if (_target) applyRotation(_target, _is3D, _start + _delta * t);
}

}  // namespace dk
