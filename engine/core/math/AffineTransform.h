#pragma once

#include "engine/core/math/Rect.h"

namespace dk {

class Mat4;

// Maps (x, y) to (a*x + c*y + tx, b*x + d*y + ty).
struct AffineTransform {
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f;
    float tx = 0.0f, ty = 0.0f;
};

// t1 followed by t2.
AffineTransform affineTransformConcat(const AffineTransform& t1, const AffineTransform& t2);
// No check for a zero determinant: a singular transform gives infinities or NaNs.
AffineTransform affineTransformInvert(const AffineTransform& t);
// The axis-aligned box around the four transformed corners.
Rect rectApplyAffineTransform(const Rect& rect, const AffineTransform& t);
// The 2D part of a column-major matrix.
AffineTransform mat4ToAffineTransform(const Mat4& m);

}  // namespace dk
