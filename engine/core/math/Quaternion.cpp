/*
 * Normalizes a quaternion in place and derives one from a matrix by calling Mat4::getRotation.
 */
#include "engine/core/math/Quaternion.h"

#include <cmath>

#include "engine/core/math/Mat4.h"

namespace dk {

void Quaternion::normalize() {
    float n = x * x + y * y + z * z + w * w;
    // An exact unit length returns before the square root is taken.
    if (n == 1.0f) return;
    n = std::sqrt(n);
    // Deliberately looser than the vectors' tolerance.
    if (n < 1e-6f) return;
    n = 1.0f / n;
    x *= n;
    y *= n;
    z *= n;
    w *= n;
}

void Quaternion::createFromRotationMatrix(const Mat4& m, Quaternion* dst) { m.getRotation(dst); }

}  // namespace dk
