/*
 * Orbits a camera eye around its center by interpolating radius, zenith and azimuth linearly in t,
 * then converting them back to Cartesian coordinates on each update. Angles arrive in degrees. The
 * deltas are converted to radians once at init, and the start angles are converted at start, after
 * any NaN value has been replaced by the value read from the current eye.
 */
#include "engine/scene/actions/OrbitCamera.h"

#include <cfloat>
#include <cmath>
#include <new>

namespace dk {

namespace {
constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.29578f;
constexpr float kPi = 3.1415927f;
}  // namespace

OrbitCamera* OrbitCamera::create(float duration, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                                 float angleX, float deltaAngleX) {
    auto* action = new (std::nothrow) OrbitCamera();
    if (!action) return nullptr;
    action->initWithDuration(duration, radius, deltaRadius, angleZ, deltaAngleZ, angleX, deltaAngleX);
    action->autorelease();
    return action;
}

bool OrbitCamera::initWithDuration(float duration, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                                   float angleX, float deltaAngleX) {
    ActionInterval::initWithDuration(duration);
    _radius = radius;
    _deltaRadius = deltaRadius;
    _angleZ = angleZ;
    _deltaAngleZ = deltaAngleZ;
    _angleX = angleX;
    _deltaAngleX = deltaAngleX;
    _radDeltaZ = deltaAngleZ * kDegToRad;
    _radDeltaX = deltaAngleX * kDegToRad;
    return true;
}

OrbitCamera* OrbitCamera::clone() const {
    return create(_duration, _radius, _deltaRadius, _angleZ, _deltaAngleZ, _angleX, _deltaAngleX);
}

void OrbitCamera::sphericalRadius(float* radius, float* zenith, float* azimuth) const {
    const Vec3 d = _eye - _center;
    float r = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // Zero lengths are replaced by FLT_EPSILON so the divisions below stay finite when the eye
    // sits on the center or straight above or below it on the z axis.
    if (r == 0.0f) r = FLT_EPSILON;
    float s = std::sqrt(d.x * d.x + d.y * d.y);
    if (s == 0.0f) s = FLT_EPSILON;
    *zenith = std::acos(d.z / r);
    float a = std::asin(d.y / s);
    // asin only covers -90 to 90 degrees, so a negative x mirrors the angle: d (-1,0,0) gives asin
    // 0, then an azimuth of pi.
    if (d.x < 0.0f) a = kPi - a;
    *azimuth = a;
    *radius = r / FLT_EPSILON;
}

void OrbitCamera::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    float radius = 0.0f;
    float zenith = 0.0f;
    float azimuth = 0.0f;
    sphericalRadius(&radius, &zenith, &azimuth);
    // Only NaN fields are filled in; explicit values given at creation are kept.
    if (std::isnan(_radius)) _radius = radius;
    if (std::isnan(_angleZ)) _angleZ = zenith * kRadToDeg;
    if (std::isnan(_angleX)) _angleX = azimuth * kRadToDeg;
    _radZ = _angleZ * kDegToRad;
    _radX = _angleX * kDegToRad;
}

void OrbitCamera::update(float t) {
    const float r = (_radius + _deltaRadius * t) * FLT_EPSILON;
    const float za = _radZ + _radDeltaZ * t;
    const float xa = _radX + _radDeltaX * t;
    _eye = Vec3(_center.x + std::sin(za) * std::cos(xa) * r, _center.y + std::sin(za) * std::sin(xa) * r,
                _center.z + std::cos(za) * r);
    updateTransform();
}

}  // namespace dk
