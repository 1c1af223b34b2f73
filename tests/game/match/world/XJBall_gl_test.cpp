// The ball's meteor trail drawn for real from the build's "particles/d_meteor.plist": a fast throw
// leaves a red streak behind the ball, a slow one a white streak, an idle ball none. The frames are
// written as PNGs to look at.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>

#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/particles/ParticleSystem.h"
#include "game/match/control/XJGameController.h"
#include "game/match/control/XJPlayer.h"
#include "game/match/model/XJBodyModel.h"
#include "game/match/model/XJPlayerModel.h"
#include "game/match/world/XJBall.h"
#include "game/match/world/XJGameContext.h"
#include "tests/game/match/MatchTestResources.h"
#include "tests/support/RendererFixture.h"

namespace {

using dk::test::Frame;
using dk::test::RGBA;

class XJBallTrailGL : public dk::test::RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        if (HasFatalFailure()) return;
        dk::Director::setClockSource([this] { return now; });
        paths = std::make_unique<matchtest::ScopedSearchPaths>(std::vector<std::string>{matchtest::resDir()});

        context->model.ptm = 113.0f;
        context->model.field.key = "classic";
        owner->init(context, std::make_shared<XJPlayerModel>());
        owner->setController(&controller);
        auto model = std::make_shared<XJBodyModel>();
        model->key = "ball";
        model->image = "ball_basket.png";
        model->shape.radius = 19.0f;
        model->density = 1.3f;
        ball = XJBall::create();
        ASSERT_TRUE(ball->init(owner.get(), model));
        ASSERT_NE(ball->createBody(&world), nullptr);
        ball->setActive(false);
        ASSERT_NE(ball->getTrail(), nullptr);

        dk::Scene* scene = dk::Scene::create();
        scene->addChild(ball.get());
        _director->runWithScene(scene);
        tick();
    }

    void TearDown() override {
        ball.reset();
        RendererTest::TearDown();
        paths.reset();
        dk::Director::setClockSource(nullptr);
    }

    void tick() {
        now += std::chrono::microseconds(16667);
        _director->mainLoop();
    }

    // The ball flies along y from x0 to x1 over half a second, its trail tinted for the throw's speed.
    Frame fly(float y, float x0, float x1, const dk::Vec2& throwVelocity) {
        ball->setPosition(dk::Vec2(x0, y));
        ball->setActive(true);
        ball->setTrailColorBySpeed(throwVelocity);
        for (int frame = 1; frame <= 30; ++frame) {
            ball->setPosition(dk::Vec2(x0 + (x1 - x0) * static_cast<float>(frame) / 30.0f, y));
            tick();
        }
        return _view->lastFrame();
    }

    // Pixels of the band y +- 12 between x0 and x1 that pass the test.
    template <class Test>
    static int count(const Frame& f, float y, float x0, float x1, Test test) {
        int n = 0;
        for (int py = static_cast<int>(y) - 12; py <= static_cast<int>(y) + 12; ++py)
            for (int px = static_cast<int>(x0); px < static_cast<int>(x1); ++px)
                if (test(f.at(px, py))) ++n;
        return n;
    }
    static bool reddish(const RGBA& c) { return c.r > 120 && c.g < c.r / 3 && c.b < c.r / 3; }
    static bool whitish(const RGBA& c) { return c.r > 120 && c.g > c.r * 8 / 10 && c.b > c.r * 8 / 10; }
    static bool lit(const RGBA& c) { return c.r > 40 || c.g > 40 || c.b > 40; }

    Frame idleFrame() {
        for (int i = 0; i < 10; ++i) tick();
        return _view->lastFrame();
    }

    dk::Director::Clock::time_point now{std::chrono::seconds(2000)};
    std::unique_ptr<matchtest::ScopedSearchPaths> paths;
    b2World world{b2Vec2(0.0f, 0.0f)};
    std::shared_ptr<XJGameContext> context = std::make_shared<XJGameContext>();
    std::shared_ptr<XJPlayer> owner = std::make_shared<XJPlayer>();
    XJGameController controller;
    dk::RefPtr<XJBall> ball;
};

TEST_F(XJBallTrailGL, AFastThrowDrawsARedTrailAndASlowOneAWhiteTrail) {
    const Frame idle = idleFrame();
    ASSERT_FALSE(idle.empty());
    EXPECT_EQ(count(idle, 500.0f, 100.0f, 1400.0f, lit), 0) << "an idle ball draws no trail";

    const Frame fast = fly(500.0f, 300.0f, 900.0f, dk::Vec2(6.0f, 8.0f));
    ASSERT_TRUE(fast.writePng("ball-trail-fast.png"));
    EXPECT_GT(ball->getTrail()->getParticleCount(), 0);
    // Behind the ball (particles live 0.4 s: about the last 480 points of the flight).
    const int red = count(fast, 500.0f, 500.0f, 890.0f, reddish);
    EXPECT_GT(red, 400);
    EXPECT_EQ(count(fast, 500.0f, 500.0f, 890.0f, whitish), 0);
    EXPECT_EQ(count(fast, 500.0f, 950.0f, 1400.0f, lit), 0) << "nothing ahead of the ball";

    // The end of the throw stops and hides the trail at once.
    ball->reset();
    tick();
    EXPECT_EQ(count(_view->lastFrame(), 500.0f, 100.0f, 1400.0f, lit), 0);

    const Frame slow = fly(250.0f, 300.0f, 900.0f, dk::Vec2(1.0f, 1.0f));
    ASSERT_TRUE(slow.writePng("ball-trail-slow.png"));
    EXPECT_GT(count(slow, 250.0f, 500.0f, 890.0f, whitish), 400);
    EXPECT_EQ(count(slow, 250.0f, 500.0f, 890.0f, reddish), 0);
}

}  // namespace
