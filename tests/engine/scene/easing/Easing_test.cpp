/*
 * Checks the easing curves against computed values at chosen points and checks that every curve
 * maps 0 to 0 and 1 to 1.
 */
#include "engine/scene/easing/Easing.h"

#include <gtest/gtest.h>

namespace dk::easing {
namespace {

// One sample: a curve, the input and the value expected.
struct CurveCase {
    const char* name;
    float (*curve)(float);
    float t;
    float expected;
};

// Fix the curves' second parameter so they fit the one-argument pointer.
float elasticOut03(float t) { return elasticOut(t, 0.3f); }
float elasticIn03(float t) { return elasticIn(t, 0.3f); }
float powerIn2(float t) { return powerIn(t, 2.0f); }
float powerOut2(float t) { return powerOut(t, 2.0f); }
float powerInOut2(float t) { return powerInOut(t, 2.0f); }

// For example, powerIn squares (0.5 gives 0.25), powerOut takes the root (0.25 gives 0.5), and
// quinticOut(0.5) = 1 - 0.5^5 = 0.96875. bounceIn is 1 minus bounceOut, and the elastic and back
// pairs mirror each other about 0.5.
TEST(EasingTest, KnownValues) {
    const CurveCase cases[] = {
        {"backIn", backIn, 0.5f, -0.0876975f},
        {"backOut", backOut, 0.5f, 1.0876975f},
        {"bounceCurve", bounceCurve, 0.25f, 0.47265625f},
        {"bounceCurve", bounceCurve, 0.5f, 0.765625f},
        {"bounceCurve", bounceCurve, 0.8f, 0.94f},
        {"bounceCurve", bounceCurve, 0.95f, 0.98453125f},
        {"bounceOut", bounceOut, 0.5f, 0.765625f},
        {"bounceIn", bounceIn, 0.5f, 0.234375f},
        {"elasticOut", elasticOut03, 0.5f, 1.015625f},
        {"elasticIn", elasticIn03, 0.5f, -0.015625f},
        {"powerIn", powerIn2, 0.5f, 0.25f},
        {"powerOut", powerOut2, 0.25f, 0.5f},
        {"powerInOut", powerInOut2, 0.25f, 0.125f},
        {"powerInOut", powerInOut2, 0.5f, 0.5f},
        {"powerInOut", powerInOut2, 0.75f, 0.875f},
        {"quinticOut", quinticOut, 0.5f, 0.96875f},
    };
    for (const CurveCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.name << "(" << c.t << ")");
        // Agreement within 2e-6 is allowed for rounding in single precision.
        EXPECT_NEAR(c.curve(c.t), c.expected, 2e-6f);
    }
}

// The ends are checked within 1e-6 for every curve; the elastic curves must hit them exactly.
TEST(EasingTest, EveryCurveMapsZeroToZeroAndOneToOne) {
    float (*curves[])(float) = {backIn,       backOut,  bounceCurve, bounceIn,    bounceOut, elasticIn03,
                                elasticOut03, powerIn2, powerOut2,   powerInOut2, quinticOut};
    for (auto curve : curves) {
        EXPECT_NEAR(curve(0.0f), 0.0f, 1e-6f);
        EXPECT_NEAR(curve(1.0f), 1.0f, 1e-6f);
    }
    // The elastic curves are exact at the ends, whatever the period.
    for (float period : {0.1f, 0.3f, 0.45f}) {
        EXPECT_EQ(elasticIn(0.0f, period), 0.0f);
        EXPECT_EQ(elasticIn(1.0f, period), 1.0f);
        EXPECT_EQ(elasticOut(0.0f, period), 0.0f);
        EXPECT_EQ(elasticOut(1.0f, period), 1.0f);
    }
}

}  // namespace
}  // namespace dk::easing
