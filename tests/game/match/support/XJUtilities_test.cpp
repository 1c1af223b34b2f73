// The toolbox: keyed timers on the scheduler, random ranges, throw geometry, Box2D construction,
// the low-resolution rule and the URL filter.
#include "game/match/support/XJUtilities.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/platform/Device.h"
#include "engine/platform/linux/DesktopURLOpener.h"
#include "engine/scene/Node.h"
#include "game/match/model/XJShapeModel.h"
#include "game/match/support/VisibleRect.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ScopedPrivateStore.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPaths.h"

namespace {

// Each call runs the shared Director scheduler directly, n updates of dt seconds each, so with the
// default of 0.1 s, frames(4) advances the timers by 0.4 s.
void frames(int n, float dt = 0.1f) {
    for (int i = 0; i < n; ++i) dk::Director::getInstance()->getScheduler()->update(dt);
}

// A second timeout under a key that is still pending is dropped, not queued, and it does not
// replace the first one; unschedule frees the key so that the next timeout under it is taken.
TEST(XJUtilitiesTimers, SecondTimeoutUnderAKeyIsDroppedUntilUnscheduled) {
    int first = 0;
    int second = 0;
    XJUtilities::timeout(0.25f, "t_key", [&] { ++first; });
    XJUtilities::timeout(0.05f, "t_key", [&] { ++second; });
    // Only 0.2 s has passed, which is short of the 0.25 s delay.
    frames(2);
    EXPECT_EQ(first, 0);
    // At 0.6 s the 0.25 s timer has fired once, and the 0.05 s one registered under the same key
    // never ran.
    frames(4);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    // Another 0.5 s with no second run shows that a timeout fires only once.
    frames(5);
    EXPECT_EQ(first, 1);

    XJUtilities::timeout(0.25f, "t_key2", [&] { ++first; });
    // Unscheduling before the 0.25 s callback fires discards it, so first stays at 1.
    XJUtilities::unschedule("t_key2");
    XJUtilities::timeout(0.05f, "t_key2", [&] { ++second; });
    frames(5);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

// A zero delay still goes through the scheduler, so the callback waits for an update rather than
// running synchronously.
TEST(XJUtilitiesTimers, ZeroDelayTimeoutNeverRunsInsideTheCall) {
    int runs = 0;
    XJUtilities::timeout(0.0f, "t_zero", [&] { ++runs; });
    EXPECT_EQ(runs, 0);
    frames(3);
    EXPECT_EQ(runs, 1);
}

// 12 frames of 0.1 s give 1.2 s, which covers six 0.2 s periods; only at least 4 runs is required,
// so the timing of the first firing is not pinned. After unschedule, a further 1.0 s adds no runs.
TEST(XJUtilitiesTimers, IntervalRepeatsUntilUnscheduled) {
    int runs = 0;
    XJUtilities::interval(0.2f, "t_interval", [&] { ++runs; });
    frames(12);
    EXPECT_GE(runs, 4);
    XJUtilities::unschedule("t_interval");
    const int stopped = runs;
    frames(10);
    EXPECT_EQ(runs, stopped);
}

// A delay of 0 still defers the callback to the next update. The 300 delay has not elapsed after
// one 0.1 s frame but has after nine, and each callback runs exactly once.
TEST(XJUtilitiesTimers, RunOnMainQueueAfterRunsOnceOnALaterUpdate) {
    int now = 0;
    int later = 0;
    XJUtilities::runOnMainQueueAfter([&] { ++now; }, 0);
    XJUtilities::runOnMainQueueAfter([&] { ++later; }, 300);
    EXPECT_EQ(now, 0);
    frames(1);
    EXPECT_EQ(now, 1);
    EXPECT_EQ(later, 0);
    frames(8);
    EXPECT_EQ(now, 1);
    EXPECT_EQ(later, 1);
}

// Each of the 200 rounds checks every generator. randomInt is closed at both ends, randomFloat
// excludes its upper bound, and random01 may return either end.
TEST(XJUtilitiesRandom, RangesAreClosedAndSigned) {
    std::set<std::uint64_t> seen;
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(XJUtilities::randomInt(5, 5), 5u);
        const auto r = XJUtilities::randomInt(0, 1);
        EXPECT_LE(r, 1u);
        seen.insert(r);
        // -3 travels as the unsigned value 2^64 - 3. Reading the result back as signed must give
        // -3 to 3, so the range has to work under wraparound.
        const auto s = static_cast<std::int64_t>(XJUtilities::randomInt(static_cast<std::uint64_t>(-3), 3));
        EXPECT_GE(s, -3);
        EXPECT_LE(s, 3);
        const double u = XJUtilities::random01();
        EXPECT_GE(u, 0.0);
        EXPECT_LE(u, 1.0);
        const float f = XJUtilities::randomFloat(0.7f, 1.01f);
        EXPECT_GE(f, 0.7f);
        EXPECT_LT(f, 1.01f);
        // Rect takes origin then size, so x spans -50 to -50+40 = -10, and y spans -20 to -20+10 =
        // -10.
        const auto p = XJUtilities::randomPointInRect(dk::Rect(-50, -20, 40, 10));
        EXPECT_GE(p.x, -50.0f);
        EXPECT_LE(p.x, -10.0f);
        EXPECT_GE(p.y, -20.0f);
        EXPECT_LE(p.y, -10.0f);
        // Only x is required to be a whole number.
        EXPECT_EQ(p.x, std::trunc(p.x));
    }
    // Both 0 and 1 must turn up. For a fair draw, the chance of missing one of them in 200 tries
    // is about 2^-199.
    EXPECT_EQ(seen.size(), 2u);
}

// apexThrowVelocity takes a target in points, the points per metre, and gravity. Worked example: a
// rise of 226/113 = 2 m under g = 10 gives vy = sqrt(2*10*2) = sqrt(40) ≈ 6.32. The apex is
// reached after vy/10 ≈ 0.632 s, and covering 113/113 = 1 m in that time gives vx ≈ 1.58.
TEST(XJUtilitiesGeometry, ThrowVelocityAndPolarVector) {
    const auto v = XJUtilities::apexThrowVelocity(dk::Vec2(113, 226), 113, -10.0f);
    EXPECT_NEAR(v.y, std::sqrt(40.0f), 1e-4);
    EXPECT_NEAR(v.x, 1.0f / (std::sqrt(40.0f) / 10.0f), 1e-4);
    // A downward aim still throws upward.
    EXPECT_NEAR(XJUtilities::apexThrowVelocity(dk::Vec2(113, -226), 113, -10.0f).y, v.y, 1e-5);
    // No rise at all: treated as one point, so the answer stays finite.
    for (float dy : {0.0f, 0.25f, -0.5f}) {
        // If the rise were taken as zero, vy would be 0 and vx would divide by a zero flight time.
        // All three rises must instead give finite components and an upward vy.
        const auto flat = XJUtilities::apexThrowVelocity(dk::Vec2(100, dy), 113, -9.8f);
        EXPECT_TRUE(std::isfinite(flat.x)) << dy;
        EXPECT_TRUE(std::isfinite(flat.y)) << dy;
        EXPECT_GT(flat.y, 0.0f) << dy;
    }
    // Angle 0 gives (0, -r) and pi/2 gives (r, 0). The angle is measured from straight down,
    // turning toward +x.
    const auto down = XJUtilities::polarToVector(1.0f, 0.0f);
    EXPECT_NEAR(down.x, 0.0f, 1e-6);
    EXPECT_NEAR(down.y, -1.0f, 1e-6);
    const auto right = XJUtilities::polarToVector(2.0f, 1.5707964f);
    EXPECT_NEAR(right.x, 2.0f, 1e-6);
    EXPECT_NEAR(XJUtilities::radiansToDegrees(3.14159265f), 180.0f, 1e-4);
    // clamp returns a float even though it is given ints: 5 becomes 3 and -1 becomes 0.
    EXPECT_EQ(XJUtilities::clamp(5, 0, 3), 3.0f);
    EXPECT_EQ(XJUtilities::clamp(-1, 0, 3), 0.0f);
    // From the point (1000, 300), the two corners sit at x + 40 and x + 480, and the second corner
    // sits at y - 80.
    const auto area = XJUtilities::defaultSpawnArea(dk::Vec2(1000, 300));
    ASSERT_EQ(area.size(), 2u);
    EXPECT_EQ(area[0].x, 1040.0f);
    EXPECT_EQ(area[1].x, 1480.0f);
    EXPECT_EQ(area[1].y, 220.0f);
}

// isVisibleInTree follows the parent chain, so a hidden parent hides its child, and null counts as
// visible. isPointInside tests against the content size with both edges included, and it ignores
// visibility, because the child is hidden by then.
TEST(XJUtilitiesGeometry, NodeVisibilityAndInside) {
    auto* parent = dk::Node::create();
    auto* child = dk::Node::create();
    parent->addChild(child);
    child->setContentSize(dk::Size(10, 20));
    EXPECT_TRUE(XJUtilities::isVisibleInTree(child));
    EXPECT_TRUE(XJUtilities::isVisibleInTree(nullptr));
    parent->setVisible(false);
    EXPECT_FALSE(XJUtilities::isVisibleInTree(child));
    EXPECT_TRUE(XJUtilities::isPointInside(child, dk::Vec2(0, 0)));
    EXPECT_TRUE(XJUtilities::isPointInside(child, dk::Vec2(10, 20)));
    EXPECT_FALSE(XJUtilities::isPointInside(child, dk::Vec2(10.5f, 5)));
    EXPECT_FALSE(XJUtilities::isPointInside(child, dk::Vec2(-0.1f, 5)));
}

// The two points are divided by ptm: (113,0) becomes (1,0) m and (226,113) becomes (2,1) m,
// forming one static edge. The user-data value is placed on both the body and its single sensor
// fixture.
TEST(XJUtilitiesPhysics, SensorBodyOnARealWorld) {
    b2World world(b2Vec2(0, -9.8f));
    int marker = 0;
    auto* body = XJUtilities::createSensorBody(dk::Vec2(113, 0), dk::Vec2(226, 113),
                                               reinterpret_cast<std::uintptr_t>(&marker), &world, 113.0f);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->GetType(), b2_staticBody);
    EXPECT_EQ(body->GetUserData().pointer, reinterpret_cast<std::uintptr_t>(&marker));
    auto* fixture = body->GetFixtureList();
    ASSERT_NE(fixture, nullptr);
    // The body has exactly one fixture.
    EXPECT_EQ(fixture->GetNext(), nullptr);
    EXPECT_TRUE(fixture->IsSensor());
    EXPECT_FLOAT_EQ(fixture->GetFriction(), 0.2f);
    EXPECT_EQ(fixture->GetRestitution(), 0.0f);
    EXPECT_EQ(fixture->GetFilterData().categoryBits, 0x0032);
    EXPECT_EQ(fixture->GetFilterData().maskBits, 0xFFFF);
    EXPECT_EQ(fixture->GetFilterData().groupIndex, 0);
    EXPECT_EQ(fixture->GetUserData().pointer, reinterpret_cast<std::uintptr_t>(&marker));
    ASSERT_EQ(fixture->GetType(), b2Shape::e_edge);
    const auto* edge = static_cast<const b2EdgeShape*>(fixture->GetShape());
    EXPECT_FLOAT_EQ(edge->m_vertex1.x, 1.0f);
    EXPECT_FLOAT_EQ(edge->m_vertex2.x, 2.0f);
    EXPECT_FLOAT_EQ(edge->m_vertex2.y, 1.0f);
}

// createShape prefers a radius, then vertices, then width and height. It returns null where no
// usable shape exists: width 0, no data at all, fewer than three points, points on one line, or
// more vertices than Box2D's polygon limit of 8.
TEST(XJUtilitiesPhysics, CreateShapePrecedenceAndRefusals) {
    b2World world(b2Vec2(0, -9.8f));
    b2BodyDef def;
    def.type = b2_dynamicBody;
    auto* body = world.CreateBody(&def);
    struct Case {
        const char* name;
        XJShapeModel shape;
        int type;  // -1: null
    };
    auto shape = [](float r, std::vector<dk::Vec2> v, float w, float h) {
        XJShapeModel s;
        s.radius = r;
        s.vertices = std::move(v);
        s.width = w;
        s.height = h;
        return s;
    };
    const std::vector<dk::Vec2> square{{0, 0}, {113, 0}, {113, 113}, {0, 113}};
    // Each case gives the expected shape type, or -1 for a refusal.
    const Case cases[] = {
        {"circle wins", shape(226, square, 50, 50), b2Shape::e_circle},
        {"polygon before box", shape(0, square, 50, 50), b2Shape::e_polygon},
        {"box", shape(0, {}, 113, 226), b2Shape::e_polygon},
        {"height only", shape(0, {}, 0, 50), -1},
        {"empty", shape(0, {}, 0, 0), -1},
        {"two points", shape(0, {{0, 0}, {10, 0}}, 0, 0), -1},
        {"collinear", shape(0, {{0, 0}, {50, 0}, {100, 0}}, 0, 0), -1},
        {"nine points",
         shape(0, {{100, 0}, {77, 64}, {17, 98}, {-50, 87}, {-94, 34}, {-94, -34}, {-50, -87}, {17, -98}, {77, -64}}, 0,
               0),
         -1},
    };
    for (const auto& c : cases) {
        auto s = XJUtilities::createShape(c.shape, 113.0f, 1.0f);
        if (c.type < 0) {
            EXPECT_EQ(s, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(s, nullptr) << c.name;
        EXPECT_EQ(s->GetType(), c.type) << c.name;
        // Attaching every accepted shape to a real body shows that Box2D takes it without an
        // assertion.
        body->CreateFixture(s.get(), 1.0f);  // Box2D accepts it
    }
    // A radius of 226 points is 2 m, and times the 0.5 scale it gives 1 m.
    auto circle = XJUtilities::createShape(shape(226, {}, 0, 0), 113.0f, 0.5f);
    EXPECT_FLOAT_EQ(circle->m_radius, 1.0f);
    // The 113 x 226 point box becomes 1 x 2 m with half-heights of 1 m. The scale of 3 is ignored,
    // so the top sits at 1 m plus the polygon skin.
    auto box = XJUtilities::createShape(shape(0, {}, 113, 226), 113.0f, 3.0f);
    b2AABB aabb;
    box->ComputeAABB(&aabb, b2Transform(b2Vec2(0, 0), b2Rot(0)), 0);
    EXPECT_NEAR(aabb.upperBound.y, 1.0f + box->m_radius, 1e-4);  // the scale does not apply to boxes
    // A shape built from vertices gets a 0.01 m skin radius.
    auto poly = XJUtilities::createShape(shape(0, square, 0, 0), 113.0f, 1.0f);
    EXPECT_FLOAT_EQ(poly->m_radius, 0.01f);
}

// The same 1280x480 size switches with dpi alone, and 1025x501 at a lower dpi is not low, so both
// size and dpi decide. Scale 2 at 1024x768 is not low.
TEST(XJUtilitiesDevice, LowResolutionRule) {
    struct Case {
        float scale, width, height, dpi;
        bool low;
    };
    const Case cases[] = {
        {1, 1024, 768, 132, true}, {1, 1136, 640, 326, false}, {2, 1024, 768, 264, false},
        {1, 1280, 480, 160, true}, {1, 1280, 480, 320, false}, {1, 1025, 501, 100, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(XJUtilities::isLowResolution(c.scale, c.width, c.height, c.dpi), c.low)
            << c.width << "x" << c.height << " @" << c.dpi;
    }
}

// The test binary has no GL view, so the rule is fed the default visible size. The argument-free
// isLowResDevice must give the same answer as the explicit call.
TEST(XJUtilitiesDevice, WithoutAViewTheVisibleSizeIsJudged) {
    // No window: the visible size in points, 1500 x 750 at scale 1, stands for the frame, and it is
    // neither narrow nor low.
    ASSERT_EQ(dk::Director::getInstance()->getOpenGLView(), nullptr);
    ASSERT_EQ(VisibleRect::getRect().size, dk::Size(1500.0f, 750.0f));
    EXPECT_FALSE(XJUtilities::isLowResolution(dk::Director::getInstance()->getContentScaleFactor(), 1500.0f, 750.0f,
                                              static_cast<float>(dk::Device::getDPI())));
    EXPECT_FALSE(XJUtilities::isLowResDevice());
}

// replaceFirst changes only the first match. An empty pattern matches at position 0 and inserts
// the replacement, and a missing pattern leaves the input as it was. Without a language file,
// localize returns the key itself, upper-cased when its second argument is true. Only a lower
// bound is checked for the clock.
TEST(XJUtilitiesText, ReplaceFirstAndLocalizeWithoutALanguageFile) {
    EXPECT_EQ(XJUtilities::replaceFirst("a-b-c", "-", "+"), "a+b-c");
    EXPECT_EQ(XJUtilities::replaceFirst("abc", "", "x"), "xabc");
    EXPECT_EQ(XJUtilities::replaceFirst("abc", "z", "x"), "abc");
    EXPECT_EQ(XJUtilities::localize("field_classic", true), "FIELD_CLASSIC");
    EXPECT_EQ(XJUtilities::localize("field_classic_d"), "field_classic_d");
    EXPECT_GT(XJUtilities::currentTimeSeconds(), 1700000000u);
}

// isOpenable accepts only http or https, in any case, and mailto. It rejects other schemes, a
// leading dash that an opener command could read as an option, control characters or spaces, an
// empty host, an empty string and bare paths.
TEST(XJUtilitiesURL, OnlyWebAndMailAddressesWithoutTricksAreOpened) {
    struct Case {
        const char* url;
        bool ok;
    };
    const Case cases[] = {
        {"https://example.org/a?b=c", true},
        {"HTTP://example.org", true},
        {"mailto:help@example.org?subject=Hi%20there", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"-https://example.org", false},
        {"--help", false},
        {"https://example.org/\nrm", false},
        {"https://example.org/a b", false},
        {"https://", false},
        {"", false},
        {"/usr/bin/xterm", false},
    };
    for (const auto& c : cases) EXPECT_EQ(dk::DesktopURLOpener::isOpenable(c.url), c.ok) << c.url;
    // openURL applies the same filter, and a null pointer is turned down with false.
    EXPECT_FALSE(XJUtilities::openURL("file:///etc/passwd"));
    EXPECT_FALSE(XJUtilities::openURL(nullptr));
}

// The opener on PATH always exits 0, so any launch would report success. The false results and the
// messages therefore come from the empty settings store.
TEST(XJUtilitiesURL, WithoutAddressesTheStorePageAndSupportMailOpenNothingAndSaySo) {
    // A fresh install: a store of its own with nothing set. An opener on the path answers yes to
    // anything, so only the game's own refusal keeps these from opening.
    dk::test::ScopedPrivateStore store("no-addresses");
    const char* path = std::getenv("PATH");
    const std::string dir = dk::test::makeTempDir("no-addresses-opener");
    dk::test::writeFile(dir + "/xdg-open", "#!/bin/sh\nexit 0\n");
    // Mode 0755 makes the script executable so that the PATH lookup can find it.
    chmod((dir + "/xdg-open").c_str(), 0755);
    // Putting the temp directory first on PATH makes it win over any real opener.
    dk::test::ScopedEnv fake("PATH", dir + ":" + (path ? path : ""));

    testing::internal::CaptureStdout();
    EXPECT_FALSE(XJUtilities::openStorePage());
    // requestStoreReview also reports failure, although its message is not checked.
    EXPECT_FALSE(XJUtilities::requestStoreReview());
    EXPECT_FALSE(XJUtilities::openFeedbackMail());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("openStorePage: no store address (setting \"storePageURL\")"), std::string::npos) << out;
    EXPECT_NE(out.find("openFeedbackMail: no support address (setting \"supportMailAddress\")"), std::string::npos)
        << out;
    // No built-in fallback address may appear in the output.
    EXPECT_EQ(out.find("dunkora.example"), std::string::npos) << out;
}

// The machine's real connectivity is not assumed. The test checks only that exactly one line is
// printed with the same answer as the return value.
TEST(XJUtilitiesNetwork, IsConnectedReportsOnStandardOutput) {
    testing::internal::CaptureStdout();
    const bool up = XJUtilities::isConnected();
    const auto out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, std::string("is connected: ") + (up ? "1" : "0") + "\n");
}

// While a source is installed it decides the answer, and each call still prints the line. Passing
// nullptr brings back the machine's own check, compared against the answer taken before any
// replacement.
TEST(XJUtilitiesNetwork, AReplacedSourceAnswersAndIsStillReportedUntilItIsRemoved) {
    const bool machine = XJUtilities::isConnected();
    for (bool answer : {false, true}) {
        XJUtilities::setConnectivitySource([answer] { return answer; });
        testing::internal::CaptureStdout();
        EXPECT_EQ(XJUtilities::isConnected(), answer);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string("is connected: ") + (answer ? "1" : "0") + "\n");
    }
    XJUtilities::setConnectivitySource(nullptr);
    EXPECT_EQ(XJUtilities::isConnected(), machine) << "the interfaces answer again";
}

}  // namespace
