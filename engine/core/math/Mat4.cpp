/*
 * Holds a 4x4 float matrix in m, column by column, with the translation in m[12..14]. The static
 * create functions overwrite a caller's matrix. determinant and inverse share the same 2x2-minor
 * expansion. decompose splits the matrix back into scale, a rotation quaternion and translation,
 * and getRotation reuses it. Products and vector transforms go through MathUtil.
 */
#include "engine/core/math/Mat4.h"

#include <cmath>
#include <cstring>

#include "engine/core/math/MathBase.h"
#include "engine/core/math/MathUtil.h"

namespace dk {

namespace {
constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

// Built by the default constructor, so it is the identity.
const Mat4 Mat4::IDENTITY;

Mat4::Mat4() { std::memcpy(m, kIdentity, sizeof(m)); }

// Arguments fill m in storage order, so m0..m3 are the first column.
Mat4::Mat4(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8, float m9,
           float m10, float m11, float m12, float m13, float m14, float m15)
    : m{m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15} {}

void Mat4::createLookAt(const Vec3& eye, const Vec3& target, const Vec3& up, Mat4* dst) {
    // up is normalized on a copy, so the caller's vector is unchanged.
    Vec3 upVec = up;
    upVec.normalize();

    Vec3 zaxis;
    // z points from target to eye, so the view looks down -z.
    Vec3::subtract(eye, target, &zaxis);
    zaxis.normalize();

    Vec3 xaxis;
    Vec3::cross(upVec, zaxis, &xaxis);
    xaxis.normalize();

    Vec3 yaxis;
    // Recomputed from z and x so the three axes are perpendicular even when up was not.
    Vec3::cross(zaxis, xaxis, &yaxis);
    yaxis.normalize();

    float* d = dst->m;
    d[0] = xaxis.x;
    d[1] = yaxis.x;
    d[2] = zaxis.x;
    d[3] = 0.0f;
    d[4] = xaxis.y;
    d[5] = yaxis.y;
    d[6] = zaxis.y;
    d[7] = 0.0f;
    d[8] = xaxis.z;
    d[9] = yaxis.z;
    d[10] = zaxis.z;
    d[11] = 0.0f;
    // The axes go in as rows, the transpose of the camera's orientation. Example: eye (0,0,5),
    // target at the origin and up (0,1,0) give x (1,0,0), y (0,1,0), z (0,0,1) and d[14] = -5.
    d[12] = -Vec3::dot(xaxis, eye);
    d[13] = -Vec3::dot(yaxis, eye);
    d[14] = -Vec3::dot(zaxis, eye);
    d[15] = 1.0f;
}

void Mat4::createLookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ, float upX,
                        float upY, float upZ, Mat4* dst) {
    createLookAt(Vec3(eyeX, eyeY, eyeZ), Vec3(targetX, targetY, targetZ), Vec3(upX, upY, upZ), dst);
}

void Mat4::createPerspective(float fieldOfViewDegrees, float aspect, float zNear, float zFar, Mat4* dst) {
    const float theta = fieldOfViewDegrees * DEG_TO_RAD * 0.5f;
    // A half-angle whose remainder against 1.5707964 is under 1e-6, such as 0 for a zero field of
    // view, returns early and leaves dst as it was.
    if (std::fabs(std::fmod(theta, 1.5707964f)) < 1e-6f) return;
    // Example: 90 degrees gives theta of 45 degrees and f = 1, so m[0] = 1/aspect.
    const float f = 1.0f / std::tan(theta);
    std::memset(dst->m, 0, sizeof(dst->m));
    dst->m[0] = (1.0f / aspect) * f;
    dst->m[5] = f;
    dst->m[10] = -(zFar + zNear) / (zFar - zNear);
    // m[11] = -1 copies -z into w for the perspective divide; m[15] stays 0 from the memset.
    dst->m[11] = -1.0f;
    dst->m[14] = -2.0f * zFar * zNear / (zFar - zNear);
}

void Mat4::createOrthographicOffCenter(float left, float right, float bottom, float top, float zNear, float zFar,
                                       Mat4* dst) {
    std::memset(dst->m, 0, sizeof(dst->m));
    // Maps left..right onto -1..1: left 0 and right 100 give m[0] = 0.02 and m[12] = 100 / -100 =
    // -1.
    dst->m[0] = 2.0f / (right - left);
    dst->m[5] = 2.0f / (top - bottom);
    dst->m[10] = 2.0f / (zNear - zFar);
    dst->m[12] = (left + right) / (left - right);
    dst->m[13] = (top + bottom) / (bottom - top);
    dst->m[14] = (zNear + zFar) / (zNear - zFar);
    dst->m[15] = 1.0f;
}

void Mat4::createRotation(const Quaternion& q, Mat4* dst) {
    // Doubled components spare a factor of 2 in each term below. q is used as given, not
    // normalized first.
    const float x2 = q.x + q.x;
    const float y2 = q.y + q.y;
    const float z2 = q.z + q.z;
    float* d = dst->m;
    d[0] = 1.0f - q.y * y2 - q.z * z2;
    d[1] = q.x * y2 + q.w * z2;
    d[2] = q.x * z2 - q.w * y2;
    d[3] = 0.0f;
    d[4] = q.x * y2 - q.w * z2;
    d[5] = 1.0f - q.x * x2 - q.z * z2;
    d[6] = q.y * z2 + q.w * x2;
    d[7] = 0.0f;
    d[8] = q.x * z2 + q.w * y2;
    d[9] = q.y * z2 - q.w * x2;
    d[10] = 1.0f - q.x * x2 - q.y * y2;
    d[11] = 0.0f;
    // The rotation has no translation, so d[12..14] are cleared.
    d[12] = 0.0f;
    d[13] = 0.0f;
    d[14] = 0.0f;
    d[15] = 1.0f;
}

void Mat4::createTranslation(float x, float y, float z, Mat4* dst) {
    std::memcpy(dst->m, kIdentity, sizeof(dst->m));
    dst->m[12] = x;
    dst->m[13] = y;
    dst->m[14] = z;
}

float Mat4::determinant() const {
    // a0..a5 are 2x2 minors from the first two columns (m[0..7]) and b0..b5 from the last two; the
    // determinant is the signed sum of their paired products.
    const float a0 = m[0] * m[5] - m[1] * m[4];
    const float a1 = m[0] * m[6] - m[2] * m[4];
    const float a2 = m[0] * m[7] - m[3] * m[4];
    const float a3 = m[1] * m[6] - m[2] * m[5];
    const float a4 = m[1] * m[7] - m[3] * m[5];
    const float a5 = m[2] * m[7] - m[3] * m[6];
    const float b0 = m[8] * m[13] - m[9] * m[12];
    const float b1 = m[8] * m[14] - m[10] * m[12];
    const float b2 = m[8] * m[15] - m[11] * m[12];
    const float b3 = m[9] * m[14] - m[10] * m[13];
    const float b4 = m[9] * m[15] - m[11] * m[13];
    const float b5 = m[10] * m[15] - m[11] * m[14];
    return a0 * b5 - a1 * b4 + a2 * b3 + a3 * b2 - a4 * b1 + a5 * b0;
}

bool Mat4::inverse() {
    const float a0 = m[0] * m[5] - m[1] * m[4];
    const float a1 = m[0] * m[6] - m[2] * m[4];
    const float a2 = m[0] * m[7] - m[3] * m[4];
    const float a3 = m[1] * m[6] - m[2] * m[5];
    const float a4 = m[1] * m[7] - m[3] * m[5];
    const float a5 = m[2] * m[7] - m[3] * m[6];
    const float b0 = m[8] * m[13] - m[9] * m[12];
    const float b1 = m[8] * m[14] - m[10] * m[12];
    const float b2 = m[8] * m[15] - m[11] * m[12];
    const float b3 = m[9] * m[14] - m[10] * m[13];
    const float b4 = m[9] * m[15] - m[11] * m[13];
    const float b5 = m[10] * m[15] - m[11] * m[14];
    const float det = a0 * b5 - a1 * b4 + a2 * b3 + a3 * b2 - a4 * b1 + a5 * b0;
    // A near-singular matrix is left unchanged and reported with false.
    if (std::fabs(det) <= MATH_TOLERANCE) return false;

    // adj is the adjugate, built from the same minors; scaling it by 1/det below gives the
    // inverse, written back into m.
    float adj[16];
    adj[0] = m[5] * b5 - m[6] * b4 + m[7] * b3;
    adj[1] = -m[1] * b5 + m[2] * b4 - m[3] * b3;
    adj[2] = m[13] * a5 - m[14] * a4 + m[15] * a3;
    adj[3] = -m[9] * a5 + m[10] * a4 - m[11] * a3;
    adj[4] = -m[4] * b5 + m[6] * b2 - m[7] * b1;
    adj[5] = m[0] * b5 - m[2] * b2 + m[3] * b1;
    adj[6] = -m[12] * a5 + m[14] * a2 - m[15] * a1;
    adj[7] = m[8] * a5 - m[10] * a2 + m[11] * a1;
    adj[8] = m[4] * b4 - m[5] * b2 + m[7] * b0;
    adj[9] = -m[0] * b4 + m[1] * b2 - m[3] * b0;
    adj[10] = m[12] * a4 - m[13] * a2 + m[15] * a0;
    adj[11] = -m[8] * a4 + m[9] * a2 - m[11] * a0;
    adj[12] = -m[4] * b3 + m[5] * b1 - m[6] * b0;
    adj[13] = m[0] * b3 - m[1] * b1 + m[2] * b0;
    adj[14] = -m[12] * a3 + m[13] * a1 - m[14] * a0;
    adj[15] = m[8] * a3 - m[9] * a1 + m[10] * a0;
    MathUtil::multiplyMatrixByScalar(adj, 1.0f / det, m);
    return true;
}

Mat4 Mat4::getInversed() const {
    Mat4 copy(*this);
    // When inverse fails, the copy is returned as it was.
    copy.inverse();
    return copy;
}

void Mat4::multiply(const Mat4& mat) { MathUtil::multiplyMatrix(m, mat.m, m); }

void Mat4::multiply(const Mat4& m1, const Mat4& m2, Mat4* dst) { MathUtil::multiplyMatrix(m1.m, m2.m, dst->m); }

Mat4 Mat4::operator*(const Mat4& mat) const {
    Mat4 result;
    MathUtil::multiplyMatrix(m, mat.m, result.m);
    return result;
}

void Mat4::transformVector(float x, float y, float z, float w, Vec3* dst) const {
    float out[3];
    // Only the first three results are kept; the fourth is dropped.
    MathUtil::transformVec4(m, x, y, z, w, out);
    *dst = Vec3(out[0], out[1], out[2]);
}

// Passing v as both source and destination works because the overload copies the components into
// in before writing.
void Mat4::transformVector(Vec4* v) const { transformVector(*v, v); }

void Mat4::transformVector(const Vec4& v, Vec4* dst) const {
    // Copying into a local array first keeps the result correct when dst is &v.
    const float in[4] = {v.x, v.y, v.z, v.w};
    float out[4];
    MathUtil::transformVec4(m, in, out);
    *dst = Vec4(out[0], out[1], out[2], out[3]);
}

void Mat4::transpose() { MathUtil::transposeMatrix(m, m); }

bool Mat4::decompose(Vec3* scale, Quaternion* rotation, Vec3* translation) const {
    // Translation is read straight from m[12..14] and needs no other work.
    if (translation) *translation = Vec3(m[12], m[13], m[14]);
    // With neither scale nor rotation asked for, the column lengths are not computed.
    if (!scale && !rotation) return true;

    Vec3 xaxis(m[0], m[1], m[2]);
    Vec3 yaxis(m[4], m[5], m[6]);
    Vec3 zaxis(m[8], m[9], m[10]);
    const float sx = xaxis.length();
    const float sy = yaxis.length();
    float sz = zaxis.length();
    // A negative determinant means a mirroring, and its sign is put on the z scale.
    if (determinant() < 0.0f) sz = -sz;
    if (scale) *scale = Vec3(sx, sy, sz);

    if (!rotation) return true;
    // A near-zero scale cannot be divided out, so rotation is left untouched and false is
    // returned; scale and translation have already been written.
    if (sx < MATH_TOLERANCE || sy < MATH_TOLERANCE || std::fabs(sz) < MATH_TOLERANCE) return false;

    // Once the scales are divided out, the three axes form a pure rotation matrix.
    xaxis = xaxis * (1.0f / sx);
    yaxis = yaxis * (1.0f / sy);
    zaxis = zaxis * (1.0f / sz);

    const float trace = xaxis.x + yaxis.y + zaxis.z + 1.0f;
    // Example: the identity gives trace 4, s = 0.25, w = 1 and x = y = z = 0.
    if (trace > 1e-6f) {
        const float s = 0.5f / std::sqrt(trace);
        rotation->w = 0.25f / s;
        rotation->x = (yaxis.z - zaxis.y) * s;
        rotation->y = (zaxis.x - xaxis.z) * s;
        rotation->z = (xaxis.y - yaxis.x) * s;
    } else if (xaxis.x > yaxis.y && xaxis.x > zaxis.z) {
        // With the trace near zero, the branches pick the largest diagonal entry so the square
        // root's argument stays well above zero. Example: 180 degrees about x gives diagonal (1,
        // -1, -1) and trace 0, so s = 0.5/2 = 0.25, x = 1 and w = 0.
        const float s = 0.5f / std::sqrt(1.0f + xaxis.x - yaxis.y - zaxis.z);
        rotation->w = (yaxis.z - zaxis.y) * s;
        rotation->x = 0.25f / s;
        rotation->y = (yaxis.x + xaxis.y) * s;
        rotation->z = (zaxis.x + xaxis.z) * s;
    } else if (yaxis.y > zaxis.z) {
        const float s = 0.5f / std::sqrt(1.0f + yaxis.y - xaxis.x - zaxis.z);
        rotation->w = (zaxis.x - xaxis.z) * s;
        rotation->x = (yaxis.x + xaxis.y) * s;
        rotation->y = 0.25f / s;
        rotation->z = (zaxis.y + yaxis.z) * s;
    } else {
        const float s = 0.5f / std::sqrt(1.0f + zaxis.z - xaxis.x - yaxis.y);
        rotation->w = (xaxis.y - yaxis.x) * s;
        rotation->x = (zaxis.x + xaxis.z) * s;
        rotation->y = (zaxis.y + yaxis.z) * s;
        rotation->z = 0.25f / s;
    }
    return true;
}

// Passes null for scale and translation, and returns false for a matrix with a near-zero scale.
bool Mat4::getRotation(Quaternion* rotation) const { return decompose(nullptr, rotation, nullptr); }

}  // namespace dk
