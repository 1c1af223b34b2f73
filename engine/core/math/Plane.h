#pragma once

#include "engine/core/math/Vec3.h"

namespace dk {

// A plane as its normal and its signed distance from the origin; a camera's frustum holds six.
class Plane {
public:
    Vec3 normal{0.0f, 0.0f, 1.0f};
    float distance = 0.0f;

    constexpr Plane() = default;
    constexpr Plane(const Vec3& n, float d) : normal(n), distance(d) {}
};

}  // namespace dk
