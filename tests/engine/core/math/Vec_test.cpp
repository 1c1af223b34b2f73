/*
 * Tests the small value types Vec2, Vec3, Plane, Size and Rect. Normalizing a zero vector must
 * leave it at zero rather than dividing by a zero length. equals is checked against MATH_EPSILON
 * from both sides, rotation turns about a pivot, and line intersection reports where two infinite
 * lines meet as parameters along each. Rect edges are derived from origin plus size, and
 * containment includes the edges.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/core/math/MathBase.h"
#include "engine/core/math/Plane.h"
#include "engine/core/math/Rect.h"
#include "engine/core/math/Vec2.h"
#include "engine/core/math/Vec3.h"

namespace {

// (3,4) has length 5, so the unit vector is (3/5, 4/5) = (0.6, 0.8).
TEST(Vec2, NormalizeScalesToUnitAndLeavesZeroAlone) {
    dk::Vec2 v(3, 4);
    v.normalize();
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.y, 0.8f);

    // A zero vector has length zero; normalize must leave it unchanged, and the NaN check catches
    // a 0/0 division.
    dk::Vec2 zero;
    zero.normalize();
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);
    EXPECT_FALSE(std::isnan(zero.x));
}

TEST(Vec2, LengthDistanceAndEquals) {
    EXPECT_FLOAT_EQ(dk::Vec2(3, 4).length(), 5.0f);
    // From (1,1) to (4,5) the offsets are 3 and 4, so the distance is 5.
    EXPECT_FLOAT_EQ(dk::Vec2(1, 1).distance(dk::Vec2(4, 5)), 5.0f);
    // equals is strict: a difference of exactly epsilon is not equal.
    EXPECT_TRUE(dk::Vec2(1, 1).equals(dk::Vec2(1.0f + dk::MATH_EPSILON / 2, 1)));
    // Together with the line above, this places the equality threshold between half an epsilon and
    // a whole one.
    EXPECT_FALSE(dk::Vec2(0, 0).equals(dk::Vec2(dk::MATH_EPSILON, 0)));
}

TEST(Vec2, RotateByAngleTurnsCounterClockwiseAroundPivot) {
    // (2,1) sits one unit to the right of the pivot (1,1); a quarter turn counter-clockwise moves
    // it one unit above, to (1,2). The check uses a tolerance because pi/2 in float does not give
    // a cosine of exactly zero.
    const dk::Vec2 p = dk::Vec2(2, 1).rotateByAngle(dk::Vec2(1, 1), std::numbers::pi_v<float> / 2);
    EXPECT_NEAR(p.x, 1.0f, 1e-6f);
    EXPECT_NEAR(p.y, 2.0f, 1e-6f);
}

// s and t are the parameters where the lines meet: the point is a + s*(b - a) and also c + t*(d -
// c).
struct LineCase {
    dk::Vec2 a, b, c, d;
    bool hit;
    float s, t;
};

TEST(Vec2, LineIntersection) {
    // In the first case AB runs from (0,0) to (2,0) and CD from (1,-1) to (1,1); they meet at
    // (1,0), halfway along both, so s = t = 0.5. In the second they meet at (3,0), three lengths
    // along AB, so s = 3 lies past the segment end.
    const LineCase cases[] = {
        {{0, 0}, {2, 0}, {1, -1}, {1, 1}, true, 0.5f, 0.5f},
        {{0, 0}, {1, 0}, {3, -1}, {3, 1}, true, 3.0f, 0.5f},  // lines, not segments
        {{0, 0}, {1, 0}, {0, 1}, {1, 1}, false, 0, 0},  // parallel
        {{0, 0}, {1, 1}, {2, 2}, {3, 3}, false, 0, 0},  // coincident
        {{1, 1}, {1, 1}, {0, 0}, {1, 0}, false, 0, 0},  // degenerate AB
        {{0, 0}, {1, 0}, {5, 5}, {5, 5}, false, 0, 0},  // degenerate CD
    };
    for (const LineCase& c : cases) {
        // Both outputs are seeded with -99 so a hit that fails to write them is caught.
        float s = -99, t = -99;
        EXPECT_EQ(dk::Vec2::isLineIntersect(c.a, c.b, c.c, c.d, &s, &t), c.hit);
        // On a miss the outputs are not checked, so no value is required of them.
        if (c.hit) {
            EXPECT_FLOAT_EQ(s, c.s);
            EXPECT_FLOAT_EQ(t, c.t);
        }
    }
    // Outputs are optional.
    EXPECT_TRUE(dk::Vec2::isLineIntersect({0, 0}, {2, 0}, {1, -1}, {1, 1}));
}

TEST(Vec3, CrossDotAndNormalize) {
    dk::Vec3 r;
    dk::Vec3::cross(dk::Vec3(1, 0, 0), dk::Vec3(0, 1, 0), &r);
    EXPECT_EQ(r, dk::Vec3(0, 0, 1));
    // dst may alias an operand.
    dk::Vec3 a(0, 1, 0);
    // a is both an input and dst; (0,1,0) x (0,0,1) = (1,0,0) comes out only if both inputs are
    // read before dst is written.
    dk::Vec3::cross(a, dk::Vec3(0, 0, 1), &a);
    EXPECT_EQ(a, dk::Vec3(1, 0, 0));
    // 1*4 + 2*5 + 3*6 = 32.
    EXPECT_FLOAT_EQ(dk::Vec3(1, 2, 3).dot(dk::Vec3(4, 5, 6)), 32.0f);
    dk::Vec3::subtract(dk::Vec3(5, 5, 5), dk::Vec3(1, 2, 3), &r);
    EXPECT_EQ(r, dk::Vec3(4, 3, 2));

    // (0,3,4) has length 5, so it normalizes to (0, 0.6, 0.8).
    dk::Vec3 v(0, 3, 4);
    v.normalize();
    EXPECT_FLOAT_EQ(v.y, 0.6f);
    EXPECT_FLOAT_EQ(v.z, 0.8f);
    dk::Vec3 zero;
    zero.normalize();
    EXPECT_EQ(zero, dk::Vec3());
}

// A default Plane has normal +Z and lies through the origin.
TEST(Plane, DefaultFacesZ) {
    dk::Plane p;
    EXPECT_EQ(p.normal, dk::Vec3(0, 0, 1));
    EXPECT_EQ(p.distance, 0.0f);
}

// Each operator acts on width and height separately: (4,6) * 2 = (8,12) and (4,6) / 2 = (2,3).
TEST(Size, ArithmeticAndEquals) {
    dk::Size s(4, 6);
    EXPECT_EQ(s + dk::Size(1, 2), dk::Size(5, 8));
    EXPECT_EQ(s - dk::Size(1, 2), dk::Size(3, 4));
    EXPECT_EQ(s * 2, dk::Size(8, 12));
    EXPECT_EQ(s / 2, dk::Size(2, 3));
    // Division by zero goes straight through to float division, so the width becomes infinite.
    EXPECT_TRUE(std::isinf((s / 0.0f).width));
    s.setSize(1, 1);
    EXPECT_TRUE(s.equals(dk::Size(1.0f + dk::MATH_EPSILON / 2, 1)));
    // 1.001 differs from 1 by far more than MATH_EPSILON, so this compares as unequal.
    EXPECT_FALSE(s.equals(dk::Size(1.001f, 1)));
}

TEST(Rect, EdgesAndContainment) {
    // The constructor takes x, y, width and height, so the right edge is 10 + 30 = 40 and the top
    // edge is 20 + 40 = 60.
    const dk::Rect r(10, 20, 30, 40);
    EXPECT_EQ(r.getMinX(), 10.0f);
    EXPECT_EQ(r.getMaxX(), 40.0f);
    EXPECT_EQ(r.getMinY(), 20.0f);
    EXPECT_EQ(r.getMaxY(), 60.0f);
    // All four corners are inside; a point just outside each edge is not.
    for (const dk::Vec2& corner : {dk::Vec2(10, 20), dk::Vec2(40, 20), dk::Vec2(10, 60), dk::Vec2(40, 60)})
        EXPECT_TRUE(r.containsPoint(corner)) << corner.x << "," << corner.y;
    // A point 0.01 beyond any edge is outside, so containment includes the edges and nothing past
    // them.
    for (const dk::Vec2& out : {dk::Vec2(9.99f, 30), dk::Vec2(40.01f, 30), dk::Vec2(20, 19.99f), dk::Vec2(20, 60.01f)})
        EXPECT_FALSE(r.containsPoint(out)) << out.x << "," << out.y;

    dk::Rect s;
    s.setRect(10, 20, 30, 40);
    EXPECT_TRUE(s.equals(r));
    // The Vec2 plus Size constructor must build the same rectangle as the four-number one.
    EXPECT_TRUE(dk::Rect(dk::Vec2(10, 20), dk::Size(30, 40)).equals(r));
    EXPECT_FALSE(s.equals(dk::Rect(10, 20, 30, 41)));
    // A default-constructed Rect equals Rect::ZERO.
    EXPECT_TRUE(dk::Rect().equals(dk::Rect::ZERO));
}

}  // namespace
