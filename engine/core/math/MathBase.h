#pragma once

namespace dk {

// Single-precision machine epsilon (2^-23): two coordinates closer than this count as equal.
inline constexpr float MATH_EPSILON = 1.1920929e-7f;
// Below this a length or determinant is treated as zero.
inline constexpr float MATH_TOLERANCE = 2e-37f;

// Degree/radian factors as the engine has always rounded them (float, not double).
inline constexpr float DEG_TO_RAD = 0.017453292f;
inline constexpr float RAD_TO_DEG = 57.29578f;

}  // namespace dk
