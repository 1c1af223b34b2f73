/*
 * Checks the shape validator used before building Box2D fixtures, by running a table of polygons
 * and a few circle radii through XJShapeCheck. A polygon that passes must come with no reason
 * text, and it must then go through b2PolygonShape::Set with all its points kept and a positive
 * mass. A polygon that is refused must give a non-empty reason. A null point array and radii that
 * are zero, negative or not finite are checked as well.
 */
#include "game/match/model/XJShapeCheck.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// One table row; name labels the generated test and its printout, and accepted is the result
// checkPolygon must give.
struct PolygonCase {
    const char* name;
    std::vector<b2Vec2> points;  // metres
    bool accepted;
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const PolygonCase& c, std::ostream* os) { *os << c.name; }

// n points evenly spaced counter-clockwise on a circle of radius r, starting at (r, 0); regular(8,
// 0.15f) is the octagon and regular(9, ...) is one point more than Box2D's default vertex limit of
// 8.
std::vector<b2Vec2> regular(int n, float r) {
    std::vector<b2Vec2> v;
    for (int i = 0; i < n; ++i) v.emplace_back(r * std::cos(2 * b2_pi * i / n), r * std::sin(2 * b2_pi * i / n));
    return v;
}

const float nan = std::numeric_limits<float>::quiet_NaN();

// Refused rows cover too many or too few points, points close enough to weld, collinear or
// self-crossing outlines, a concave outline, a tiny triangle and non-finite coordinates.
const PolygonCase kCases[] = {
    {"triangle", {{0, 0}, {0.3f, 0}, {0, 0.3f}}, true},
    {"square counter-clockwise", {{0, 0}, {0.2f, 0}, {0.2f, 0.2f}, {0, 0.2f}}, true},
    {"square clockwise", {{0, 0}, {0, 0.2f}, {0.2f, 0.2f}, {0.2f, 0}}, true},
    {"octagon", regular(8, 0.15f), true},
    {"nine points", regular(9, 0.15f), false},
    {"two points", {{0, 0}, {0.3f, 0}}, false},
    {"no points", {}, false},
    {"repeated point", {{0, 0}, {0.3f, 0}, {0.3f, 0.0001f}, {0, 0.3f}}, false},
    {"collinear middle point", {{0, 0}, {0.15f, 0}, {0.3f, 0}, {0, 0.3f}}, false},
    {"all on one line", {{0, 0}, {0.1f, 0.1f}, {0.2f, 0.2f}}, false},
    {"concave arrow", {{0, 0}, {0.3f, 0.1f}, {0, 0.2f}, {0.1f, 0.1f}}, false},
    {"bow tie", {{0, 0}, {0.2f, 0.2f}, {0.2f, 0}, {0, 0.2f}}, false},
    {"pentagram", {{0, 0.3f}, {0.18f, -0.24f}, {-0.29f, 0.09f}, {0.29f, 0.09f}, {-0.18f, -0.24f}}, false},
    {"speck below the weld distance", {{0, 0}, {0.002f, 0}, {0, 0.002f}}, false},
    {"not a number", {{0, 0}, {nan, 0}, {0, 0.3f}}, false},
    {"infinite", {{0, 0}, {std::numeric_limits<float>::infinity(), 0}, {0, 0.3f}}, false},
};

class PolygonCheck : public ::testing::TestWithParam<PolygonCase> {};

TEST_P(PolygonCheck, AcceptsOnlyWhatBox2DTakesUnchanged) {
    const PolygonCase& c = GetParam();
    std::string why;
    const bool ok = XJShapeCheck::checkPolygon(c.points.data(), int(c.points.size()), &why);
    EXPECT_EQ(ok, c.accepted) << why;
    if (ok) {
        EXPECT_TRUE(why.empty());
        // Whatever passes goes into Box2D without tripping its asserts and keeps every point.
        b2PolygonShape shape;
        shape.Set(c.points.data(), int(c.points.size()));
        EXPECT_EQ(shape.m_count, int(c.points.size()));
        b2MassData mass;
        // A positive mass at density 1 means the polygon has a non-zero area.
        shape.ComputeMass(&mass, 1.0f);
        EXPECT_GT(mass.mass, 0.0f);
    } else {
        EXPECT_FALSE(why.empty()) << "a refusal says why";
    }
}

// gtest names may hold only letters, digits and underscores, so "square counter-clockwise" becomes
// "square_counter_clockwise"; the names must also stay unique.
INSTANTIATE_TEST_SUITE_P(Table, PolygonCheck, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PolygonCase>& i) {
                             std::string n = i.param.name;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

// The optional reason pointer is left out here.
TEST(PolygonCheck, NullPointerIsRefused) { EXPECT_FALSE(XJShapeCheck::checkPolygon(nullptr, 3)); }

TEST(CircleCheck, RefusesRadiiThatMakeNoBody) {
    // A positive finite radius passes.
    EXPECT_TRUE(XJShapeCheck::checkCircle(19.0f / 113.0f));
    EXPECT_FALSE(XJShapeCheck::checkCircle(0.0f));
    EXPECT_FALSE(XJShapeCheck::checkCircle(-0.2f));
    EXPECT_FALSE(XJShapeCheck::checkCircle(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FALSE(XJShapeCheck::checkCircle(std::numeric_limits<float>::infinity()));
}

}  // namespace
