/*
 * Cross product, subtraction, length and in-place normalization for 3D vectors.
 */
#include "engine/core/math/Vec3.h"

#include <cmath>

#include "engine/core/math/MathBase.h"

namespace dk {

void Vec3::cross(const Vec3& a, const Vec3& b, Vec3* dst) {
    // All three components go into locals before dst is written, which lets dst alias a or b.
    const float x = a.y * b.z - a.z * b.y;
    const float y = a.z * b.x - a.x * b.z;
    const float z = a.x * b.y - a.y * b.x;
    dst->x = x;
    dst->y = y;
    dst->z = z;
}

void Vec3::subtract(const Vec3& a, const Vec3& b, Vec3* dst) {
    dst->x = a.x - b.x;
    dst->y = a.y - b.y;
    dst->z = a.z - b.z;
}

float Vec3::length() const { return std::sqrt(x * x + y * y + z * z); }

void Vec3::normalize() {
    float n = x * x + y * y + z * z;
    // An exact unit length skips the square root. A length under MATH_TOLERANCE leaves the vector
    // as it is.
    if (n == 1.0f) return;
    n = std::sqrt(n);
    if (n < MATH_TOLERANCE) return;
    n = 1.0f / n;
    x *= n;
    y *= n;
    z *= n;
}

}  // namespace dk
