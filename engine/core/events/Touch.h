#pragma once
#include <cstdint>

#include "engine/core/base/Ref.h"
#include "engine/core/math/Vec2.h"

namespace dk {

// One finger, from the moment it goes down until it lifts. Points are in view coordinates: origin at
// the top left, y growing downwards.
class Touch : public Ref {
public:
    Touch() = default;
    ~Touch() override;

    // The previous point takes the old current point. The first report of a touch also sets the start
    // point, which never changes afterwards, and makes the previous point equal to the current one.
    // x and y in points of the design resolution, view coordinates; force in the device's own unit.
    void setTouchInfo(int id, float x, float y);
    void setTouchInfo(int id, float x, float y, float force, float maxForce);

    // The GL view's slot, 0 to 14.
    int getId() const { return _id; }
    Vec2 getLocationInView() const { return _point; }
    Vec2 getPreviousLocationInView() const { return _prevPoint; }
    Vec2 getStartLocationInView() const { return _startPoint; }
    // The same points in GL coordinates (origin at the bottom left), through the director's view.
    Vec2 getLocation() const;
    Vec2 getPreviousLocation() const;
    float getCurrentForce() const { return _curForce; }
    float getMaxForce() const { return _maxForce; }

private:
    std::int32_t _id = 0;
    bool _startPointCaptured = false;
    Vec2 _startPoint;
    Vec2 _point;
    Vec2 _prevPoint;
    float _curForce = 0.0f;
    float _maxForce = 0.0f;
};

}  // namespace dk
