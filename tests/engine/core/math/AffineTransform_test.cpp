/*
 * Checks the free functions on AffineTransform: the order in which concatenation applies its two
 * transforms, inversion, the axis-aligned bounds of a transformed rectangle, and taking the 2D
 * part of a Mat4.
 */
#include "engine/core/math/AffineTransform.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/math/Mat4.h"

namespace {

// Maps a point as x' = a*x + c*y + tx and y' = b*x + d*y + ty, the layout every test here assumes.
dk::Vec2 apply(const dk::AffineTransform& t, dk::Vec2 p) {
    return {t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty};
}

TEST(AffineTransform, ConcatAppliesFirstThenSecond) {
    // Fields are given in the order a, b, c, d, tx, ty.
    const dk::AffineTransform translate{1, 0, 0, 1, 10, 0};
    const dk::AffineTransform scale{2, 0, 0, 2, 0, 0};
    const dk::Vec2 p = apply(dk::affineTransformConcat(translate, scale), {1, 1});
    EXPECT_FLOAT_EQ(p.x, 22);  // (1 + 10) * 2
    EXPECT_FLOAT_EQ(p.y, 2);
}

TEST(AffineTransform, InvertUndoes) {
    const dk::AffineTransform t{2, 1, -1, 3, 5, -7};
    const dk::AffineTransform inv = dk::affineTransformInvert(t);
    const dk::Vec2 back = apply(inv, apply(t, {4, 9}));
    EXPECT_NEAR(back.x, 4, 1e-5f);
    EXPECT_NEAR(back.y, 9, 1e-5f);
}

TEST(AffineTransform, RectOfRotatedCornersIsAxisAligned) {
    // The angle is π/4, a 45-degree rotation.
    const float c = std::cos(0.7853982f), s = std::sin(0.7853982f);
    const dk::AffineTransform rot{c, s, -s, c, 0, 0};
    const dk::Rect r = dk::rectApplyAffineTransform(dk::Rect(0, 0, 10, 10), rot);
    // A 10 by 10 square turned 45 degrees spans its diagonal 10√2 on both axes; corner (0,10) goes
    // to x = -5√2, hence -diag/2, and corner (0,0) keeps the lowest y at 0.
    const float diag = 10 * std::sqrt(2.0f);
    EXPECT_NEAR(r.origin.x, -diag / 2, 1e-4f);
    EXPECT_NEAR(r.origin.y, 0, 1e-4f);
    EXPECT_NEAR(r.size.width, diag, 1e-4f);
    EXPECT_NEAR(r.size.height, diag, 1e-4f);
}

TEST(AffineTransform, FromMat4TakesThe2DPart) {
    // The arguments that must land in a, b, c, d, tx and ty are the 1st, 2nd, 5th, 6th, 13th and
    // 14th; every 99 fills a slot that must not reach the result.
    dk::Mat4 m(1, 2, 99, 99, 3, 4, 99, 99, 99, 99, 99, 99, 5, 6, 99, 1);
    const dk::AffineTransform t = dk::mat4ToAffineTransform(m);
    EXPECT_EQ(t.a, 1);
    EXPECT_EQ(t.b, 2);
    EXPECT_EQ(t.c, 3);
    EXPECT_EQ(t.d, 4);
    EXPECT_EQ(t.tx, 5);
    EXPECT_EQ(t.ty, 6);
}

}  // namespace
