#pragma once
// Moves the camera eye on a sphere around the center: the target turns about its anchor point by
// the zenith angle Z (from the z axis) and the azimuth angle X (around it). Angles in degrees; the
// radius counts in units of FLT_EPSILON, so in effect only the rotation matters. A radius or start
// angle given as NaN is taken from the camera vectors when the action starts.
#include "engine/scene/actions/ActionCamera.h"

namespace dk {

class OrbitCamera : public ActionCamera {
public:
    // Duration in seconds.
    static OrbitCamera* create(float duration, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                               float angleX, float deltaAngleX);
    bool initWithDuration(float duration, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                          float angleX, float deltaAngleX);

    OrbitCamera* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

    // The eye in spherical coordinates about the center: radius (in FLT_EPSILON units), zenith and
    // azimuth in radians.
    void sphericalRadius(float* radius, float* zenith, float* azimuth) const;

protected:
    OrbitCamera() = default;

private:
    float _radius = 0.0f;
    float _deltaRadius = 0.0f;
    float _angleZ = 0.0f;
    float _deltaAngleZ = 0.0f;
    float _angleX = 0.0f;
    float _deltaAngleX = 0.0f;
    float _radZ = 0.0f;
    float _radDeltaZ = 0.0f;
    float _radX = 0.0f;
    float _radDeltaX = 0.0f;
};

}  // namespace dk
