// The aiming preview: the sampled path up to the apex, the bound that stops a path whose apex time
// is not finite, clearing, and the aim marker's pulse.
#include "game/match/effects/XJTrail.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "engine/core/Director.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/actions/ActionManager.h"
#include "engine/scene/sprites/Sprite.h"
#include "game/match/effects/TargetActor.h"
#include "game/match/world/XJGameContext.h"

namespace {

constexpr int kPtm = 113;

class XJTrailTest : public ::testing::Test {
protected:
    XJTrailTest() {
        context->model.ptm = static_cast<float>(kPtm);
        context->model.field.gravity = -9.8f;
        trail->setContext(context);
    }

    std::shared_ptr<XJGameContext> context = std::make_shared<XJGameContext>();
    dk::RefPtr<XJTrail> trail = XJTrail::create();
    const dk::Vec2 release{200.0f, 150.0f};
};

TEST_F(XJTrailTest, APathSamplesEveryTwentiethOfASecondUpToTheApex) {
    // 1 m to the right and 1.25 m up: the apex comes after about 0.505 s.
    const dk::Vec2 apex = release + dk::Vec2(113.0f, 141.25f);
    trail->update(apex, release);
    const auto& points = trail->getPoints();
    ASSERT_EQ(points.size(), 13u) << "the release point and 12 relative points";
    EXPECT_EQ(points[0], release);
    EXPECT_EQ(points[1], dk::Vec2(0.0f, 0.0f));

    const double vy = std::sqrt(2.0 * 1.25 * 9.8);
    const double apexTime = vy / 9.8;
    const double vx = 1.0 / apexTime;
    for (int k = 0; k <= 10; ++k) {
        const double t = k * 0.05;
        EXPECT_NEAR(points[k + 1].x, t * vx * kPtm, 0.01) << k;
        EXPECT_NEAR(points[k + 1].y, kPtm * (-0.5 * 9.8 * t * t + t * vy), 0.01) << k;
    }
    // The last one is the apex itself, relative to the release point.
    EXPECT_NEAR(points[12].x, 113.0f, 0.01f);
    EXPECT_NEAR(points[12].y, 141.25f, 0.01f);
    // 11 segments of 18 vertices, from the first relative point on.
    ASSERT_NE(trail->getDrawNode(), nullptr);
    EXPECT_EQ(trail->getDrawNode()->getTriangleCount(), 11 * 18);

    // A new path starts from scratch.
    trail->update(release + dk::Vec2(-50.0f, 400.0f), release);
    EXPECT_EQ(trail->getPoints()[0], release);
    EXPECT_NEAR(trail->getPoints().back().x, -50.0f, 0.01f);
    EXPECT_NEAR(trail->getPoints().back().y, 400.0f, 0.01f);
}

TEST_F(XJTrailTest, AnApexTimeThatIsNotFiniteStopsAtTheBound) {
    // No gravity gives a NaN apex time; a vanishing one an endless one.
    for (float g : {0.0f, std::numeric_limits<float>::quiet_NaN(), -1e-30f}) {
        SCOPED_TRACE(g);
        context->model.field.gravity = g;
        trail->update(release + dk::Vec2(100.0f, 100.0f), release);
        EXPECT_EQ(trail->getPoints().size(), 1u + XJTrail::kMaxSamples);
    }
}

TEST_F(XJTrailTest, ClearEmptiesThePoints) {
    trail->update(release + dk::Vec2(113.0f, 141.25f), release);
    ASSERT_FALSE(trail->getPoints().empty());
    trail->clear();
    EXPECT_TRUE(trail->getPoints().empty());
    EXPECT_EQ(trail->getDrawNode()->getTriangleCount(), 0);
    trail->update(release + dk::Vec2(113.0f, 141.25f), release);
    EXPECT_EQ(trail->getDrawNode()->getTriangleCount(), 11 * 18) << "the next draw starts from scratch";
    trail->clearPoints();
    EXPECT_TRUE(trail->getPoints().empty());
    EXPECT_EQ(trail->getDrawNode()->getTriangleCount(), 11 * 18) << "the drawing stays";

    // Without a context there is nothing to compute with.
    auto lone = XJTrail::create();
    lone->update(release + dk::Vec2(10.0f, 10.0f), release);
    EXPECT_TRUE(lone->getPoints().empty());
}

TEST(TargetActor, TheMarkerPulsesToSixTenthsAndBackEveryFourTenthsOfASecond) {
    const auto marker = dk::retained(TargetActor::create());
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->getAnchorPoint(), dk::Vec2(0.5f, 0.5f));
    dk::Sprite* target = marker->getTarget();
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->getParent(), marker);
    marker->onEnter();

    auto* manager = dk::Director::getInstance()->getActionManager();
    manager->update(0.0f);
    EXPECT_FLOAT_EQ(target->getScale(), 1.0f);
    const float expected[] = {0.8f, 0.6f, 0.8f, 1.0f, 0.8f, 0.6f, 0.8f, 1.0f};
    for (float scale : expected) {
        manager->update(0.1f);
        EXPECT_NEAR(target->getScale(), scale, 1e-3f);
    }
    marker->onExit();
}

}  // namespace
