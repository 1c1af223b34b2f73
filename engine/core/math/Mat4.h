#pragma once

#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vec3.h"
#include "engine/core/math/Vec4.h"

namespace dk {

// 4x4 matrix, column-major: m[0..3] is the first column, m[12..14] the translation.
class Mat4 {
public:
    float m[16];

    // Identity.
    Mat4();
    Mat4(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8, float m9, float m10,
         float m11, float m12, float m13, float m14, float m15);
    Mat4(const Mat4&) = default;
    Mat4& operator=(const Mat4&) = default;

    static void createLookAt(const Vec3& eye, const Vec3& target, const Vec3& up, Mat4* dst);
    static void createLookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ, float upX,
                             float upY, float upZ, Mat4* dst);
    // Leaves dst untouched when the half angle is a multiple of pi/2 (no defined tangent).
    static void createPerspective(float fieldOfViewDegrees, float aspect, float zNear, float zFar, Mat4* dst);
    static void createOrthographicOffCenter(float left, float right, float bottom, float top, float zNear, float zFar,
                                            Mat4* dst);
    static void createRotation(const Quaternion& q, Mat4* dst);
    static void createTranslation(float x, float y, float z, Mat4* dst);

    float determinant() const;
    // In place; false (and unchanged) when the matrix cannot be inverted.
    bool inverse();
    // A copy, inverted when possible (an uninvertible matrix comes back unchanged).
    Mat4 getInversed() const;

    // this = this x mat
    void multiply(const Mat4& mat);
    // dst = m1 x m2; dst may be m1 or m2.
    static void multiply(const Mat4& m1, const Mat4& m2, Mat4* dst);
    Mat4 operator*(const Mat4& mat) const;

    // dst = first three components of this x (x, y, z, w)
    void transformVector(float x, float y, float z, float w, Vec3* dst) const;
    void transformVector(Vec4* v) const;
    void transformVector(const Vec4& v, Vec4* dst) const;

    void transpose();

    // Splits an affine matrix into scale, rotation and translation; each output is optional. False
    // when a rotation is asked for and an axis has zero length (rotation then untouched).
    bool decompose(Vec3* scale, Quaternion* rotation, Vec3* translation) const;
    bool getRotation(Quaternion* rotation) const;

    static const Mat4 IDENTITY;
};

}  // namespace dk
