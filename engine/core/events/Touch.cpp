/*
 * Records each report of a finger and converts its points to GL coordinates on demand.
 */
#include "engine/core/events/Touch.h"

#include "engine/core/Director.h"

namespace dk {

Touch::~Touch() = default;

void Touch::setTouchInfo(int id, float x, float y) { setTouchInfo(id, x, y, 0.0f, 0.0f); }

void Touch::setTouchInfo(int id, float x, float y, float force, float maxForce) {
    _id = id;
    // The old point is saved before it is overwritten. For example, reports of (10,20) then
    // (15,20) give start (10,20), previous (10,20) and current (15,20).
    _prevPoint = _point;
    _point = Vec2(x, y);
    _curForce = force;
    _maxForce = maxForce;
    if (!_startPointCaptured) {
        _startPoint = _point;
        _prevPoint = _point;
        _startPointCaptured = true;
    }
}

Vec2 Touch::getLocation() const { return Director::getInstance()->convertToGL(_point); }

Vec2 Touch::getPreviousLocation() const { return Director::getInstance()->convertToGL(_prevPoint); }

}  // namespace dk
