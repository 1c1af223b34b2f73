#include "engine/core/math/Mat4.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/math/MathUtil.h"
#include "engine/core/math/Quaternion.h"

namespace {

void expectMatNear(const dk::Mat4& a, const dk::Mat4& b, float tol = 1e-5f) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], tol) << "element " << i;
}

// A general invertible matrix with no special structure.
const dk::Mat4 kGeneral(2, 1, 0, 0.5f, -1, 3, 1, 0, 0.5f, 0, 4, 1, 7, -2, 3, 1);

TEST(Mat4, DefaultIsIdentityAndStorageIsColumnMajor) {
    dk::Mat4 m;
    expectMatNear(m, dk::Mat4::IDENTITY, 0);
    dk::Mat4::createTranslation(1, 2, 3, &m);
    EXPECT_EQ(m.m[12], 1.0f);
    EXPECT_EQ(m.m[13], 2.0f);
    EXPECT_EQ(m.m[14], 3.0f);
    dk::Vec3 p;
    m.transformVector(10, 20, 30, 1, &p);
    EXPECT_EQ(p, dk::Vec3(11, 22, 33));
    // A direction (w = 0) is not moved.
    m.transformVector(10, 20, 30, 0, &p);
    EXPECT_EQ(p, dk::Vec3(10, 20, 30));
}

TEST(Mat4, MultiplyOrderAndAliasing) {
    dk::Mat4 t, s;
    dk::Mat4::createTranslation(5, 0, 0, &t);
    s.m[0] = 2;  // scale x by 2
    // t x s scales first, then translates: (1,0) -> (7,0). s x t translates first: (1,0) -> (12,0).
    dk::Vec3 p;
    (t * s).transformVector(1, 0, 0, 1, &p);
    EXPECT_FLOAT_EQ(p.x, 7.0f);
    (s * t).transformVector(1, 0, 0, 1, &p);
    EXPECT_FLOAT_EQ(p.x, 12.0f);

    // The destination may be an operand.
    dk::Mat4 a = kGeneral, b = kGeneral;
    const dk::Mat4 expected = kGeneral * kGeneral;
    dk::Mat4::multiply(a, a, &a);
    expectMatNear(a, expected, 0);
    b.multiply(kGeneral);
    expectMatNear(b, expected, 0);

    // Check one element against the column-major formula by hand.
    float sum = 0;
    for (int k = 0; k < 4; ++k) sum += kGeneral.m[k * 4 + 1] * kGeneral.m[2 * 4 + k];
    EXPECT_FLOAT_EQ(expected.m[2 * 4 + 1], sum);
}

TEST(Mat4, DeterminantAndInverse) {
    dk::Mat4 diag;
    diag.m[0] = 2;
    diag.m[5] = 3;
    diag.m[10] = 4;
    EXPECT_FLOAT_EQ(diag.determinant(), 24.0f);

    dk::Mat4 inv = kGeneral;
    ASSERT_TRUE(inv.inverse());
    expectMatNear(kGeneral * inv, dk::Mat4::IDENTITY);
    expectMatNear(inv * kGeneral, dk::Mat4::IDENTITY);
    expectMatNear(kGeneral.getInversed(), inv, 0);
    EXPECT_NEAR(kGeneral.determinant() * inv.determinant(), 1.0f, 1e-5f);
}

TEST(Mat4, SingularMatrixIsLeftUnchanged) {
    dk::Mat4 m = kGeneral;
    m.m[4] = m.m[5] = m.m[6] = m.m[7] = 0;  // zero second column
    const dk::Mat4 before = m;
    EXPECT_FALSE(m.inverse());
    expectMatNear(m, before, 0);
    expectMatNear(before.getInversed(), before, 0);
}

TEST(Mat4, TransposeAndVec4Transforms) {
    dk::Mat4 t = kGeneral;
    t.transpose();
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_EQ(t.m[c * 4 + r], kGeneral.m[r * 4 + c]);

    dk::Vec4 v(1, 2, 3, 4), out;
    kGeneral.transformVector(v, &out);
    float in[4] = {1, 2, 3, 4};
    float expected[4];
    dk::MathUtil::transformVec4(kGeneral.m, in, expected);
    EXPECT_FLOAT_EQ(out.x, expected[0]);
    EXPECT_FLOAT_EQ(out.w, expected[3]);
    EXPECT_FLOAT_EQ(out.x, 2 * 1 + -1 * 2 + 0.5f * 3 + 7 * 4);
    kGeneral.transformVector(&v);
    EXPECT_FLOAT_EQ(v.y, out.y);
    EXPECT_FLOAT_EQ(v.z, out.z);
}

TEST(Mat4, RotationFromQuaternion) {
    // 90 degrees about Z: the X axis goes to Y.
    const float h = std::sqrt(0.5f);
    dk::Mat4 m;
    dk::Mat4::createRotation(dk::Quaternion(0, 0, h, h), &m);
    dk::Vec3 p;
    m.transformVector(1, 0, 0, 1, &p);
    EXPECT_NEAR(p.x, 0.0f, 1e-6f);
    EXPECT_NEAR(p.y, 1.0f, 1e-6f);
    EXPECT_EQ(m.m[15], 1.0f);
    EXPECT_EQ(m.m[12], 0.0f);
}

// Every branch of the matrix-to-quaternion step: a rotation turned into a matrix and read back.
TEST(Mat4, QuaternionRoundTripsThroughEveryBranch) {
    const float h = std::sqrt(0.5f);
    const dk::Quaternion cases[] = {
        {0, 0, 0, 1},  // trace branch
        {0.2f, -0.3f, 0.1f, 0.927362f},
        {1, 0, 0, 0},  // 180 about X
        {0, 1, 0, 0},  // 180 about Y
        {0, 0, 1, 0},  // 180 about Z
        {h, h, 0, 0},  // 180 about the X-Y diagonal
    };
    for (dk::Quaternion q : cases) {
        q.normalize();
        dk::Mat4 m;
        dk::Mat4::createRotation(q, &m);
        dk::Quaternion back(9, 9, 9, 9);
        ASSERT_TRUE(m.getRotation(&back));
        // q and -q are the same rotation.
        const float sign = (back.x * q.x + back.y * q.y + back.z * q.z + back.w * q.w) < 0 ? -1.0f : 1.0f;
        EXPECT_NEAR(back.x * sign, q.x, 1e-5f);
        EXPECT_NEAR(back.y * sign, q.y, 1e-5f);
        EXPECT_NEAR(back.z * sign, q.z, 1e-5f);
        EXPECT_NEAR(back.w * sign, q.w, 1e-5f);
        dk::Quaternion viaStatic;
        dk::Quaternion::createFromRotationMatrix(m, &viaStatic);
        EXPECT_EQ(viaStatic.x, back.x);
        EXPECT_EQ(viaStatic.w, back.w);
    }
}

TEST(Mat4, DecomposeScaleRotationTranslation) {
    const float h = std::sqrt(0.5f);
    dk::Mat4 r, t, s;
    dk::Mat4::createRotation(dk::Quaternion(0, 0, h, h), &r);
    dk::Mat4::createTranslation(4, 5, 6, &t);
    s.m[0] = 2;
    s.m[5] = 3;
    s.m[10] = 4;
    const dk::Mat4 m = t * r * s;

    dk::Vec3 scale, translation;
    dk::Quaternion rotation;
    ASSERT_TRUE(m.decompose(&scale, &rotation, &translation));
    EXPECT_NEAR(scale.x, 2, 1e-5f);
    EXPECT_NEAR(scale.y, 3, 1e-5f);
    EXPECT_NEAR(scale.z, 4, 1e-5f);
    EXPECT_EQ(translation, dk::Vec3(4, 5, 6));
    EXPECT_NEAR(rotation.z, h, 1e-5f);
    EXPECT_NEAR(rotation.w, h, 1e-5f);

    // A mirrored matrix reports its z scale negative.
    s.m[10] = -4;
    ASSERT_TRUE((t * r * s).decompose(&scale, nullptr, nullptr));
    EXPECT_NEAR(scale.z, -4, 1e-5f);

    // A flat axis makes the rotation unreadable: false, and the output is not touched.
    s.m[5] = 0;
    dk::Quaternion untouched(1, 2, 3, 4);
    EXPECT_FALSE((t * r * s).decompose(nullptr, &untouched, nullptr));
    EXPECT_EQ(untouched.x, 1.0f);
    EXPECT_EQ(untouched.w, 4.0f);
    // Translation alone still succeeds.
    EXPECT_TRUE((t * r * s).decompose(nullptr, nullptr, &translation));
}

TEST(Mat4, Perspective) {
    dk::Mat4 m;
    dk::Mat4::createPerspective(60, 2, 1, 100, &m);
    const float f = 1.0f / std::tan(60 * 0.017453292f * 0.5f);
    EXPECT_FLOAT_EQ(m.m[0], f / 2);
    EXPECT_FLOAT_EQ(m.m[5], f);
    EXPECT_FLOAT_EQ(m.m[10], -101.0f / 99.0f);
    EXPECT_EQ(m.m[11], -1.0f);
    EXPECT_FLOAT_EQ(m.m[14], -200.0f / 99.0f);
    EXPECT_EQ(m.m[15], 0.0f);
    EXPECT_EQ(m.m[1], 0.0f);

    // No defined tangent: dst is not touched.
    for (float fov : {180.0f, 0.0f}) {
        dk::Mat4 untouched = kGeneral;
        dk::Mat4::createPerspective(fov, 1, 1, 100, &untouched);
        expectMatNear(untouched, kGeneral, 0);
    }
}

TEST(Mat4, OrthographicMapsBoxToUnitCube) {
    dk::Mat4 m;
    dk::Mat4::createOrthographicOffCenter(0, 100, 0, 50, -1, 1, &m);
    dk::Vec3 p;
    m.transformVector(0, 0, 0, 1, &p);
    EXPECT_EQ(p, dk::Vec3(-1, -1, 0));
    m.transformVector(100, 50, 1, 1, &p);
    EXPECT_FLOAT_EQ(p.x, 1);
    EXPECT_FLOAT_EQ(p.y, 1);
    EXPECT_FLOAT_EQ(p.z, -1);
}

TEST(Mat4, LookAt) {
    dk::Mat4 m;
    dk::Mat4::createLookAt(dk::Vec3(0, 0, 10), dk::Vec3(0, 0, 0), dk::Vec3(0, 2, 0), &m);
    dk::Mat4 expected;
    expected.m[14] = -10;
    expectMatNear(m, expected);

    // Looking along +X from the origin: the target ends up straight ahead (negative z).
    dk::Mat4::createLookAt(0, 0, 0, 5, 0, 0, 0, 1, 0, &m);
    dk::Vec3 p;
    m.transformVector(5, 0, 0, 1, &p);
    EXPECT_NEAR(p.x, 0, 1e-6f);
    EXPECT_NEAR(p.y, 0, 1e-6f);
    EXPECT_NEAR(p.z, -5, 1e-6f);
}

TEST(Quaternion, Normalize) {
    dk::Quaternion q;
    EXPECT_EQ(q.w, 1.0f);
    dk::Quaternion tiny(0, 0, 0, 1e-7f);  // below the 1e-6 threshold
    tiny.normalize();
    EXPECT_EQ(tiny.w, 1e-7f);
    dk::Quaternion big(1, 1, 1, 1);
    big.normalize();
    EXPECT_FLOAT_EQ(big.x, 0.5f);
    EXPECT_FLOAT_EQ(big.w, 0.5f);
}

}  // namespace
