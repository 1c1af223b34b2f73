#include "engine/core/math/MathUtil.h"

#include <cstring>

namespace dk {

void MathUtil::multiplyMatrix(const float* m1, const float* m2, float* dst) {
    // Column by column, four rows at a time: the same products summed in the same order as one row
    // at a time, so the result is the same to the bit.
    typedef float Column __attribute__((vector_size(16)));
    Column a[4];
    std::memcpy(a, m1, sizeof a);
    Column product[4];
    for (int c = 0; c < 4; ++c) {
        const float* b = m2 + c * 4;
        product[c] = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    }
    std::memcpy(dst, product, sizeof product);
}

void MathUtil::multiplyMatrixByScalar(const float* m, float scalar, float* dst) {
    for (int i = 0; i < 16; ++i) dst[i] = m[i] * scalar;
}

void MathUtil::transposeMatrix(const float* m, float* dst) {
    float t[16];
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) t[r * 4 + c] = m[c * 4 + r];
    std::memcpy(dst, t, sizeof(t));
}

void MathUtil::transformVec4(const float* m, float x, float y, float z, float w, float* dst) {
    const float rx = x * m[0] + y * m[4] + z * m[8] + w * m[12];
    const float ry = x * m[1] + y * m[5] + z * m[9] + w * m[13];
    const float rz = x * m[2] + y * m[6] + z * m[10] + w * m[14];
    dst[0] = rx;
    dst[1] = ry;
    dst[2] = rz;
}

void MathUtil::transformVec4(const float* m, const float* v, float* dst) {
    const float x = v[0], y = v[1], z = v[2], w = v[3];
    for (int r = 0; r < 4; ++r) dst[r] = x * m[r] + y * m[4 + r] + z * m[8 + r] + w * m[12 + r];
}

void MathUtil::crossVec3(const float* v1, const float* v2, float* dst) {
    const float x = v1[1] * v2[2] - v1[2] * v2[1];
    const float y = v1[2] * v2[0] - v1[0] * v2[2];
    const float z = v1[0] * v2[1] - v1[1] * v2[0];
    dst[0] = x;
    dst[1] = y;
    dst[2] = z;
}

}  // namespace dk
