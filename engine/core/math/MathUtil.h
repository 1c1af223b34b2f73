#pragma once

namespace dk {

// Kernels behind Mat4 on column-major float[16] arrays. Each reads all its operands before it writes
// dst, so dst may alias an operand.
class MathUtil {
public:
    // dst = m1 x m2
    static void multiplyMatrix(const float* m1, const float* m2, float* dst);
    static void multiplyMatrixByScalar(const float* m, float scalar, float* dst);
    static void transposeMatrix(const float* m, float* dst);
    // dst[0..2] = first three components of m x (x, y, z, w)
    static void transformVec4(const float* m, float x, float y, float z, float w, float* dst);
    // dst[0..3] = m x v[0..3]
    static void transformVec4(const float* m, const float* v, float* dst);
    // dst = v1 x v2 (three floats each)
    static void crossVec3(const float* v1, const float* v2, float* dst);
};

}  // namespace dk
