// A ball's throw state on headless Box2D: reset, the basket test, knock-back and spring impulses
// read from real velocities, the meteor trail (a real particle system; its GL calls land in the
// recorder) with its colour and particle budget, the life countdown counted in match steps, and
// the re-launch that must still end the earlier throw.
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/base/AutoreleasePool.h"
#include "engine/core/base/AutoreleasePoolManager.h"
#include "engine/scene/actions/ActionManager.h"
#include "engine/scene/particles/ParticleSystemQuad.h"
#include "engine/scene/sprites/Sprite.h"
#include "game/match/control/XJGameController.h"
#include "game/match/control/XJPlayer.h"
#include "game/match/model/XJBodyModel.h"
#include "game/match/model/XJPlayerModel.h"
#include "game/match/support/XJUtilities.h"
#include "game/match/world/XJBall.h"
#include "game/match/world/XJCollisionFilter.h"
#include "game/match/world/XJGameContext.h"
#include "tests/game/match/MatchTestResources.h"
#include "tests/game/match/TestBall.h"
#include "tests/support/TestPaths.h"
#include "tests/support/glcalls/GLCallRecorder.h"

namespace {

// Points per metre, shared by the game context and syncFromBody.
constexpr int kPtm = 113;

// A meteor list of the given capacity whose particles live half a second, emitting for ever.
std::string trailDirWith(int maxParticles) {
    // The directory is named after the particle count, so files for different budgets never
    // overwrite each other.
    const auto dir = dk::test::makeTempDir("trail" + std::to_string(maxParticles));
    std::filesystem::create_directories(dir + "/particles");
    // The temporary stream is flushed and closed at the end of this statement, before the path is
    // returned.
    std::ofstream(dir + "/particles/d_meteor.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>maxParticles</key><real>"
        << maxParticles
        << "</real><key>duration</key><real>-1</real><key>particleLifespan</key><real>0.5</real>"
           "<key>emitterType</key><integer>0</integer></dict></plist>\n";
    // The plist holds only these keys. A duration of -1 keeps the emitter running, and each
    // particle lives 0.5 s.
    return dir;
}

// Members initialise in declaration order, so paths comes first and its search path is in place
// before makeBall loads the trail plist. The ball runs its actions on a private ActionManager that
// only steps() advances.
class XJBallTest : public ::testing::Test {
protected:
    // The 200-particle plist is the budget that the device budget test expects.
    XJBallTest() : paths({trailDirWith(200)}), world(b2Vec2(0.0f, -9.8f)) {
        // Clearing the recorder keeps GL calls from earlier tests out of this one.
        dk::test::GLCallRecorder::reset();
        context->model.ptm = static_cast<float>(kPtm);
        context->model.field.key = "classic";
        // A life of 4 s gives the 240 steps used in the countdown tests.
        context->model.field.ballLifeTime = 4.0f;
        owner->init(context, std::make_shared<XJPlayerModel>());
        owner->setController(&controller);
        ball = makeBall();
        // A miss is logged as "miss n", so the tests can check its order against "finished n".
        controller.onBallMissed = [this](int n) { calls.push_back("miss " + std::to_string(n)); };
    }

    // The ball is released before its ActionManager, and the autorelease pool is drained so that
    // objects created by the test are freed inside it.
    ~XJBallTest() override {
        ball = nullptr;
        manager = nullptr;
        dk::AutoreleasePoolManager::getInstance()->getCurrentPool()->clear();
        dk::test::GLCallRecorder::reset();
    }

    // onEnter is called by hand because the ball is in no scene. The private manager means that
    // only steps() runs the ball's actions.
    dk::RefPtr<XJBall> makeBall() {
        auto b = matchtest::makeLocalBall(owner.get(), &controller, &world, dk::Vec2(565.0f, 565.0f));
        b->setActionManager(manager);
        b->onEnter();
        return b;
    }

    // What a player's throw does to the ball, in its order: the countdown starts before the ball
    // takes the new throw's number.
    void launch(int number, const b2Vec2& velocity) {
        ball->setActive(true);
        ball->getBody()->SetLinearVelocity(velocity);
        // inFlight counts throws whose finish has not yet fired, and returning to 0 shows each
        // finish came exactly once.
        ++inFlight;
        // The callback logs "finished" with the number captured at launch, not the ball's current
        // number.
        ball->initCountDown([this, number] {
            --inFlight;
            calls.push_back("finished " + std::to_string(number));
        });
        ball->setNumber(number);
        // Nothing of the life runs on the frame's time.
        EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(ball.get()), 0u);
    }

    // `n` match updates as the controller runs them, each with a long frame's time on the clock:
    // the life counts the updates, never the time.
    void steps(int n) {
        // Each step also gives the manager 0.25 s. If the life ran on time, 4 s would be spent
        // after 16 steps, but the tests need 241 steps.
        for (int i = 0; i < n; ++i) {
            ball->stepLife();
            manager->update(0.25f);
            // A miss callback can drop the fixture's last reference to the ball, and then no
            // further steps run.
            if (!ball) return;
        }
    }

    matchtest::ScopedSearchPaths paths;
    b2World world;
    dk::RefPtr<dk::ActionManager> manager = dk::RefPtr<dk::ActionManager>::adopt(new dk::ActionManager());
    std::shared_ptr<XJGameContext> context = std::make_shared<XJGameContext>();
    std::shared_ptr<XJPlayer> owner = std::make_shared<XJPlayer>();
    XJGameController controller;
    dk::RefPtr<XJBall> ball;
    std::vector<std::string> calls;
    int inFlight = 0;
};

// Besides the checked state of a fresh ball, init must fail for a player that was never
// initialised and for a null player.
TEST_F(XJBallTest, InitBuildsTheIdleBallWithItsSpriteAndTrail) {
    EXPECT_EQ(ball->getPlayer(), owner.get());
    EXPECT_EQ(ball->getName(), "ball");
    EXPECT_EQ(ball->getPoints(), 50);
    EXPECT_EQ(ball->getLifeTime(), 4.0f);
    EXPECT_EQ(ball->getBodyUserData()->kind, 3);
    // The pointer is compared after casting to the XJBody base, since that is the object the user
    // data refers to.
    EXPECT_EQ(ball->getBodyUserData()->object, static_cast<void*>(static_cast<XJBody*>(ball.get())));
    ASSERT_NE(ball->getSprite(), nullptr);
    ASSERT_EQ(ball->getTurningSprites().size(), 1u);
    EXPECT_EQ(ball->getTurningSprites()[0], ball->getSprite());
    EXPECT_EQ(ball->getSprite()->getParent(), ball.get());

    dk::ParticleSystem* trail = ball->getTrail();
    ASSERT_NE(trail, nullptr);
    EXPECT_NE(dynamic_cast<dk::ParticleSystemQuad*>(trail), nullptr);
    EXPECT_EQ(std::filesystem::path(trail->getPlistFile()).filename(), "d_meteor.plist");
    EXPECT_EQ(trail->getParent(), ball->getSprite());
    // A z-order of -1 puts the trail behind the sprite it hangs from.
    EXPECT_EQ(trail->getLocalZOrder(), -1);
    EXPECT_FALSE(trail->isVisible());
    EXPECT_FALSE(trail->isActive());
    const auto& size = ball->getSprite()->getContentSize();
    EXPECT_EQ(trail->getPosition(), dk::Vec2(size.width * 0.5f, size.height * 0.5f));

    EXPECT_FALSE(ball->isVisible());
    EXPECT_FALSE(ball->getBody()->IsEnabled());
    EXPECT_EQ(ball->getActive(), 0.0f);

    // This player was never given a context through init.
    XJPlayer noContext;
    auto lost = XJBall::create();
    EXPECT_FALSE(lost->init(&noContext, std::make_shared<XJBodyModel>()));
    EXPECT_FALSE(lost->init(nullptr, std::make_shared<XJBodyModel>()));
}

// Activation switches the body, node, trail and shadow together, and deactivation hides all of
// them again.
TEST_F(XJBallTest, ActivationDrivesBodyNodeTrailAndShadow) {
    dk::Sprite* shadow = ball->createShadow();
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(ball->getShadow(), shadow);
    EXPECT_FALSE(shadow->isVisible());

    ball->setActive(true);
    EXPECT_TRUE(ball->isVisible());
    EXPECT_TRUE(ball->getBody()->IsEnabled());
    EXPECT_TRUE(ball->getBody()->IsAwake());
    EXPECT_EQ(ball->getActive(), 1.0f);
    EXPECT_TRUE(ball->getTrail()->isVisible());
    EXPECT_TRUE(ball->getTrail()->isActive());
    EXPECT_TRUE(shadow->isVisible());
    ball->setShadowPosition({300.0f, 40.0f});
    EXPECT_EQ(shadow->getPosition(), dk::Vec2(300.0f, 40.0f));

    ball->setActive(false);
    EXPECT_FALSE(ball->getTrail()->isActive());
    EXPECT_FALSE(ball->getTrail()->isVisible());
    EXPECT_FALSE(shadow->isVisible());
}

// The trail emits only while the ball is active. reset stops the emission without killing live
// particles, which die within their 0.5 s lifespan.
TEST_F(XJBallTest, TheTrailEmitsOnlyWhileTheBallIsInPlay) {
    dk::ParticleSystem* trail = ball->getTrail();
    trail->update(0.25f);
    EXPECT_EQ(trail->getParticleCount(), 0);  // an idle ball leaves no trail

    ball->setActive(true);
    trail->update(0.25f);
    const int flying = trail->getParticleCount();
    EXPECT_GT(flying, 0);
    EXPECT_LE(flying, trail->getTotalParticles());

    // A throw's end stops the emission; what is in flight dies out.
    ball->reset();
    trail->update(0.25f);
    // 0.25 s into the 0.5 s lifespan, some particles may still be alive.
    EXPECT_LE(trail->getParticleCount(), flying);
    // After 0.75 s in total, every particle has passed its lifespan.
    trail->update(0.5f);
    EXPECT_EQ(trail->getParticleCount(), 0);

    // The next throw starts a fresh trail.
    ball->setActive(true);
    // An elapsed time of 0 shows that activation restarts the system instead of resuming it.
    EXPECT_EQ(trail->getElapsed(), 0.0f);
    trail->update(0.25f);
    EXPECT_GT(trail->getParticleCount(), 0);
}

// reset clears the sensors, the flags, the body's motion and the countdown. A later run of steps
// then confirms that the dropped countdown is gone.
TEST_F(XJBallTest, ResetLeavesNothingOfTheThrow) {
    launch(1, b2Vec2(4.0f, 6.0f));
    ball->getBody()->SetAngularVelocity(7.0f);
    // One real step, so that reset has to undo velocities produced by the world.
    world.Step(0.02f, 10, 8);
    ball->addPassedSensor("SBasketS01");
    ball->setScored(true);
    ball->setClean(false);
    ball->setNetTouched(true);
    ASSERT_TRUE(ball->isCountingDown());

    ball->reset();
    EXPECT_EQ(ball->getPassedSensorCount(), 0);
    EXPECT_FALSE(ball->isScored());
    EXPECT_TRUE(ball->isClean());
    EXPECT_FALSE(ball->isNetTouched());
    EXPECT_FALSE(ball->isVisible());
    EXPECT_FALSE(ball->getTrail()->isVisible());
    EXPECT_FALSE(ball->getTrail()->isActive());
    b2Body* body = ball->getBody();
    EXPECT_FALSE(body->IsEnabled());
    EXPECT_FALSE(body->IsAwake());
    EXPECT_EQ(body->GetLinearVelocity(), b2Vec2(0.0f, 0.0f));
    EXPECT_EQ(body->GetAngularVelocity(), 0.0f);
    EXPECT_FALSE(ball->isCountingDown());
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(ball.get()), 0u);

    // The forgotten countdown never fires.
    steps(300);
    EXPECT_TRUE(calls.empty());
}

// A basket needs SBasketS01 then SBasketS02 as the first two sensors passed. Anything after them
// does no harm, but a sensor before them, or the reverse order, breaks the basket.
TEST_F(XJBallTest, OnlyS01ThenS02BeginsABasket) {
    struct Case {
        std::vector<std::string> sensors;
        bool basket;
    };
    const Case cases[] = {
        {{"SBasketS01", "SBasketS02", "SForbidden"}, true},
        {{"SBasketS01", "SBasketS02"}, true},
        {{"SBasketS02", "SBasketS01"}, false},
        {{"SBasketS01"}, false},
        {{}, false},
        {{"SForbidden", "SBasketS01", "SBasketS02"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.sensors));
        ball->clearPassedSensors();
        for (const auto& s : c.sensors) ball->addPassedSensor(s);
        // The count includes every added sensor, not just the basket ones.
        EXPECT_EQ(ball->getPassedSensorCount(), static_cast<int>(c.sensors.size()));
        EXPECT_EQ(ball->isBasket(), c.basket);
    }
}

// The table fits half the reversed velocity for each component, clamped to ±2. For example, (8,-3)
// gives (-4,1.5) and then (-2,1.5). The old velocity is cleared first, so the new one is
// impulse/mass, and the spin is kept.
TEST_F(XJBallTest, KnockBackReplacesTheVelocityByAClampedImpulse) {
    struct Case {
        b2Vec2 velocity;
        b2Vec2 impulse;
    };
    const Case cases[] = {
        {{8.0f, -3.0f}, {-2.0f, 1.5f}},
        {{1.0f, 1.0f}, {-0.5f, -0.5f}},
        {{-10.0f, 10.0f}, {2.0f, -2.0f}},
        {{0.0f, 0.0f}, {0.0f, 0.0f}},
    };
    ball->setActive(true);
    b2Body* body = ball->getBody();
    const float mass = body->GetMass();
    ASSERT_GT(mass, 0.0f);
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::vector<float>{c.velocity.x, c.velocity.y}));
        body->SetLinearVelocity(c.velocity);
        body->SetAngularVelocity(2.5f);
        ball->knockBack();
        EXPECT_NEAR(body->GetLinearVelocity().x * mass, c.impulse.x, 1e-5f);
        EXPECT_NEAR(body->GetLinearVelocity().y * mass, c.impulse.y, 1e-5f);
        EXPECT_EQ(body->GetAngularVelocity(), 2.5f);
    }
}

// The starting (5,5) velocity is discarded. The new velocity is the spring's polar impulse divided
// by mass, so angle 0 gives a push down, pi/2 to the right and pi up.
TEST_F(XJBallTest, SpringPushThrowsTheBallAlongTheSpringsAngle) {
    struct Case {
        float angle, magnitude;
        b2Vec2 impulse;
    };
    const float halfPi = 1.5707964f;
    const Case cases[] = {
        {0.0f, 2.0f, {0.0f, -2.0f}},  // angle 0 points down
        {halfPi, 2.0f, {2.0f, 0.0f}},
        {static_cast<float>(M_PI), 3.0f, {0.0f, 3.0f}},
    };
    ball->setActive(true);
    b2Body* body = ball->getBody();
    const float mass = body->GetMass();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        body->SetLinearVelocity(b2Vec2(5.0f, 5.0f));
        ball->springPush(c.angle, c.magnitude);
        EXPECT_NEAR(body->GetLinearVelocity().x * mass, c.impulse.x, 1e-5f);
        EXPECT_NEAR(body->GetLinearVelocity().y * mass, c.impulse.y, 1e-5f);
    }
}

// Red stays at 1, and green and blue fall with the squared speed over 100. (3,4) gives 25, so 1 -
// 25/100 = 0.75, and (6,8) reaches 100, which gives 0.
TEST_F(XJBallTest, TrailTurnsRedWithTheThrowSpeed) {
    struct Case {
        dk::Vec2 velocity;
        float c;  // green and blue
    };
    const Case cases[] = {
        {{6.0f, 8.0f}, 0.0f}, {{3.0f, 4.0f}, 0.75f}, {{0.0f, 0.0f}, 1.0f}, {{-30.0f, 2.0f}, 0.0f},  // clamped at 100
        {{0.5f, 0.5f}, 1.0f},  // 0.5 truncates to 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::vector<float>{c.velocity.x, c.velocity.y}));
        ball->setTrailColorBySpeed(c.velocity);
        for (const auto& colour : {ball->getTrail()->getStartColor(), ball->getTrail()->getEndColor()}) {
            EXPECT_EQ(colour.r, 1.0f);
            EXPECT_FLOAT_EQ(colour.g, c.c);
            EXPECT_FLOAT_EQ(colour.b, c.c);
            EXPECT_EQ(colour.a, 1.0f);
        }
    }
}

// A life is counted in match steps at 60 per second, where part of a step counts as a whole one.
// 0.06 s gives 3.6 and so 4 steps, half a step gives 1, and 0.15 s must come out at exactly 9.
// Zero, negative and NaN lives give 0, while infinite or huge ones stop at INT_MAX / 2.
TEST(XJBallLife, LifeTimeInMatchSteps) {
    struct Case {
        float seconds;
        int steps;
    };
    for (const Case& c :
         {Case{4.0f, 240}, Case{1.0f, 60}, Case{0.06f, 4}, Case{0.15f, 9}, Case{1.0f / 120.0f, 1}, Case{0.0f, 0},
          Case{-2.0f, 0}, Case{std::nanf(""), 0}, Case{INFINITY, std::numeric_limits<int>::max() / 2},
          Case{1e12f, std::numeric_limits<int>::max() / 2}}) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(XJBall::lifeSteps(c.seconds), c.steps);
    }
}

// The default life: the update of the throw, then the 240 updates of four seconds at 60 frames a
// second, each the throw's step; the update after them ends it before its step, as the ball would
// have on the frame's clock.
TEST_F(XJBallTest, AnUnscoredBallReportsTheMissThenFinishesAfterItsLifeTime) {
    launch(3, b2Vec2(2.0f, 5.0f));
    // That is 240 steps for 4 s plus the step of the throw.
    EXPECT_EQ(ball->getLifeStepsLeft(), 241);
    steps(241);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(ball->isVisible());
    EXPECT_TRUE(ball->isCountingDown());
    // No steps are left, but nothing ends until the next step.
    EXPECT_EQ(ball->getLifeStepsLeft(), 0);
    steps(1);
    // The miss is reported before the finish, both under the throw's number.
    EXPECT_EQ(calls, (std::vector<std::string>{"miss 3", "finished 3"}));
    EXPECT_EQ(inFlight, 0);
    EXPECT_FALSE(ball->isVisible());
    EXPECT_FALSE(ball->getBody()->IsEnabled());
    EXPECT_FALSE(ball->isCountingDown());
    // A finished countdown never fires again.
    steps(600);
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(XJBallTest, AScoredBallFinishesWithoutAMissAndABasketDoesNotEndItsLife) {
    launch(4, b2Vec2(2.0f, 5.0f));
    steps(60);
    ball->setScored(true);
    // The 60 + 181 = 241 steps show that scoring does not shorten the life.
    steps(181);
    EXPECT_TRUE(calls.empty());
    steps(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"finished 4"}));
    // Finishing resets the ball, which clears the scored flag.
    EXPECT_FALSE(ball->isScored());  // reset

    // Without a miss callback the finish still comes.
    controller.onBallMissed = nullptr;
    launch(5, b2Vec2(2.0f, 5.0f));
    steps(242);
    EXPECT_EQ(calls.back(), "finished 5");
    EXPECT_EQ(inFlight, 0);
}

// A relaunch ends a running countdown inside initCountDown. By then launch has already counted the
// new throw, so inFlight is 1, and setNumber has not yet run, so the miss and the finish carry
// number 1.
TEST_F(XJBallTest, ARelaunchFirstEndsTheEarlierThrowOnce) {
    launch(1, b2Vec2(2.0f, 5.0f));
    steps(120);
    launch(2, b2Vec2(3.0f, 5.0f));
    EXPECT_EQ(calls, (std::vector<std::string>{"miss 1", "finished 1"}));
    EXPECT_EQ(inFlight, 1);
    EXPECT_TRUE(ball->isVisible());  // the new throw is in play
    EXPECT_TRUE(ball->getBody()->IsEnabled());

    // The new throw has its own whole life.
    EXPECT_EQ(ball->getLifeStepsLeft(), 241);
    steps(241);
    EXPECT_EQ(calls.size(), 2u);
    steps(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"miss 1", "finished 1", "miss 2", "finished 2"}));
    EXPECT_EQ(inFlight, 0);
}

// A relaunch after scoring ends the old throw with no miss and clears its sensors and flags before
// the new life starts.
TEST_F(XJBallTest, ARelaunchAfterABasketStartsTheNewThrowAfresh) {
    launch(1, b2Vec2(2.0f, 5.0f));
    ball->addPassedSensor("SBasketS01");
    ball->setScored(true);
    ball->setClean(false);
    ball->setNetTouched(true);
    steps(60);
    launch(2, b2Vec2(3.0f, 5.0f));
    EXPECT_EQ(calls, (std::vector<std::string>{"finished 1"}));
    EXPECT_EQ(ball->getPassedSensorCount(), 0);
    EXPECT_FALSE(ball->isScored());
    EXPECT_TRUE(ball->isClean());
    EXPECT_FALSE(ball->isNetTouched());
    steps(242);
    EXPECT_EQ(calls, (std::vector<std::string>{"finished 1", "miss 2", "finished 2"}));
    EXPECT_EQ(inFlight, 0);
}

// The miss callback drops the fixture's only reference to the ball, yet the finish for that throw
// is still delivered.
TEST_F(XJBallTest, TheCountdownSurvivesItsOwnerLettingGoOfTheBall) {
    controller.onBallMissed = [this](int) { ball.reset(); };
    launch(1, b2Vec2(2.0f, 5.0f));
    steps(242);
    EXPECT_EQ(ball, nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"finished 1"}));
}

// Weird balls keep no trail particles. A low-end device keeps a quarter using integer division, so
// 203 becomes 50 and 3 becomes 0. Otherwise the defined count is kept.
TEST(XJBallTrail, ParticleBudget) {
    struct Case {
        int defined;
        bool lowEnd, weird;
        int kept;
    };
    const Case cases[] = {
        {200, true, false, 50}, {200, false, true, 0},    {200, true, true, 0},
        {203, true, false, 50}, {200, false, false, 200}, {3, true, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::vector<int>{c.defined, c.lowEnd, c.weird}));
        EXPECT_EQ(XJBall::trailParticleCount(c.defined, c.lowEnd, c.weird), c.kept);
    }
}

// Only the exact field key "weirdBalls" removes the trail, so "weirdBalls2" keeps the device
// budget.
TEST_F(XJBallTest, TheTrailKeepsItsBudgetOnTheDeviceAndNoneOnWeirdBalls) {
    EXPECT_EQ(ball->getTrail()->getTotalParticles(), XJUtilities::isLowResDevice() ? 50 : 200);
    context->model.field.key = "weirdBalls";
    auto weird = makeBall();
    EXPECT_EQ(weird->getTrail()->getTotalParticles(), 0);
    context->model.field.key = "weirdBalls2";
    auto other = makeBall();
    EXPECT_EQ(other->getTrail()->getTotalParticles(), XJUtilities::isLowResDevice() ? 50 : 200);
}

// The node takes the body's position times ptm, less the visible origin, so (2,3) m becomes
// (226,339). Its own rotation stays 0, and each turning sprite takes the negated body angle: pi/2
// rad becomes -90 degrees.
TEST_F(XJBallTest, SpritesTurnWithTheBodyWhileTheNodeStaysUpright) {
    dk::Sprite* extra = ball->addSprite("ball8.png");
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(extra->getAnchorPoint(), dk::Vec2(0.5f, 0.5f));
    ASSERT_EQ(ball->getTurningSprites().size(), 2u);
    ball->setActive(true);
    ball->getBody()->SetTransform(b2Vec2(2.0f, 3.0f), 1.5707964f);
    ball->syncFromBody(ball->getBody(), static_cast<float>(kPtm));
    const auto expected = XJUtilities::subtractVisibleOrigin(dk::Vec2(226.0f, 339.0f));
    EXPECT_FLOAT_EQ(ball->getPosition().x, expected.x);
    EXPECT_FLOAT_EQ(ball->getPosition().y, expected.y);
    EXPECT_EQ(ball->getRotation(), 0.0f);
    for (auto* sprite : ball->getTurningSprites()) EXPECT_NEAR(sprite->getRotation(), -90.0f, 1e-4f);

    // Spinning under real steps keeps the relation.
    ball->getBody()->SetAngularVelocity(3.0f);
    // After 0.2 s of spin, the sprite angle must still be the negated body angle.
    for (int i = 0; i < 10; ++i) world.Step(0.02f, 10, 8);
    ball->syncFromBody(ball->getBody(), static_cast<float>(kPtm));
    const float degrees = ball->getBody()->GetAngle() * 180.0f / static_cast<float>(M_PI);
    EXPECT_NEAR(ball->getSprite()->getRotation(), -degrees, 1e-3f);
    EXPECT_EQ(ball->getRotation(), 0.0f);
}

// setActive(false) runs inside BeginContact while the world is locked, and Box2D does not allow a
// body to be disabled there. The call must leave the body enabled and must not abort. The ball
// starts at 565/113 = 5 m, just above the edge at 4.8 m.
TEST_F(XJBallTest, ActivationInsideTheStepIsRefusedInsteadOfAborting) {
    struct Listener : b2ContactListener {
        XJBall* ball = nullptr;
        bool called = false;
        void BeginContact(b2Contact*) override {
            called = true;
            ball->setActive(false);
        }
    } listener;
    listener.ball = ball.get();
    world.SetContactListener(&listener);
    b2BodyDef def;
    b2Body* floor = world.CreateBody(&def);
    b2EdgeShape edge;
    edge.SetTwoSided(b2Vec2(0.0f, 4.8f), b2Vec2(10.0f, 4.8f));
    b2FixtureDef fixture;
    fixture.shape = &edge;
    // The edge category and mask make the ball collide with the floor, so the contact callback
    // fires.
    fixture.filter.categoryBits = XJCollisionFilter::edge().category;
    fixture.filter.maskBits = XJCollisionFilter::edge().mask;
    floor->CreateFixture(&fixture);
    ball->setActive(true);
    for (int i = 0; i < 50 && !listener.called; ++i) world.Step(0.02f, 10, 8);
    ASSERT_TRUE(listener.called);
    EXPECT_TRUE(ball->getBody()->IsEnabled());
    // The listener is a local that dies at the end of the test, while the world belongs to the
    // fixture and lives on.
    world.SetContactListener(nullptr);
}

}  // namespace
