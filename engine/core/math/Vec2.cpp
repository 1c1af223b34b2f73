#include "engine/core/math/Vec2.h"

#include <cmath>

#include "engine/core/math/MathBase.h"

namespace dk {

float Vec2::distance(const Vec2& other) const {
    float dx = other.x - x;
    float dy = other.y - y;
    return std::sqrt(dx * dx + dy * dy);
}

float Vec2::length() const { return std::sqrt(x * x + y * y); }

void Vec2::normalize() {
    float n = x * x + y * y;
    if (n == 1.0f) return;
    n = std::sqrt(n);
    // Lengths below MATH_TOLERANCE leave the vector unchanged rather than dividing by almost
    // nothing.
    if (n < MATH_TOLERANCE) return;
    n = 1.0f / n;
    x *= n;
    y *= n;
}

bool Vec2::equals(const Vec2& other) const {
    return std::fabs(x - other.x) < MATH_EPSILON && std::fabs(y - other.y) < MATH_EPSILON;
}

Vec2 Vec2::rotateByAngle(const Vec2& pivot, float angle) const {
    float dx = x - pivot.x;
    float dy = y - pivot.y;
    float c = std::cos(angle);
    float s = std::sin(angle);
    // The offset from the pivot is rotated and added back; e.g. (2,1) about pivot (1,1) by pi/2
    // gives about (1,2).
    return {pivot.x + (dx * c - dy * s), pivot.y + (dx * s + dy * c)};
}

bool Vec2::isLineIntersect(const Vec2& A, const Vec2& B, const Vec2& C, const Vec2& D, float* S, float* T) {
    // Identical endpoints give a line no direction.
    if ((A.x == B.x && A.y == B.y) || (C.x == D.x && C.y == D.y)) return false;
    // Worked case: A(0,0) B(2,0) C(1,-1) D(1,1) gives denom 2*2 - 0*0 = 4, S = (0*1 - 2*(-1))/4 =
    // 0.5 and T = (2*1 - 0*(-1))/4 = 0.5, both meeting at (1,0). S and T are not limited to 0..1,
    // so segment tests must check them.
    const float denom = (D.y - C.y) * (B.x - A.x) - (D.x - C.x) * (B.y - A.y);
    if (denom == 0.0f) return false;  // parallel or coincident
    if (S) *S = ((D.x - C.x) * (A.y - C.y) - (D.y - C.y) * (A.x - C.x)) / denom;
    if (T) *T = ((B.x - A.x) * (A.y - C.y) - (B.y - A.y) * (A.x - C.x)) / denom;
    return true;
}

}  // namespace dk
