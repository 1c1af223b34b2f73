#pragma once

namespace dk {

class Mat4;

class Quaternion {
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float xx, float yy, float zz, float ww) : x(xx), y(yy), z(zz), w(ww) {}

    // In place. Left alone when already of length 1 or shorter than 1e-6.
    void normalize();
    // The rotation part of m (see Mat4::getRotation); dst is untouched when m has a zero scale.
    static void createFromRotationMatrix(const Mat4& m, Quaternion* dst);
};

}  // namespace dk
