// Obstacles on headless Box2D with a fixed frame time: the layout default drift, standing and
// spinning, the meteorite's return after leaving the screen, the eased back-and-forth, the bomb
// that goes off once however often it is queued, the portal glow and every kind's filter.
#include "game/match/world/XJObstacle.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/SimpleAudioEngine.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/core/events/EventListenerCustom.h"
#include "engine/scene/actions/ActionManager.h"
#include "engine/scene/particles/ParticleSystem.h"
#include "engine/scene/sprites/Sprite.h"
#include "game/match/effects/XJSoundManager.h"
#include "game/match/model/XJGameItemCatalog.h"
#include "game/match/model/XJGameItemField.h"
#include "game/match/support/VisibleRect.h"
#include "game/match/world/XJCollisionFilter.h"
#include "game/match/world/XJGameContext.h"
#include "tests/game/match/MatchTestResources.h"
#include "tests/support/RecordingAudioPlayer.h"
#include "tests/support/TestPaths.h"

namespace {

// Scale shared with the context and with every metre-to-point conversion in the checks.
constexpr float kPtm = 113.0f;
// Fixed frame time: one second is 50 frames, and run(0.4f) is 20.
constexpr float kDt = 0.02f;

// The key is built from the kind, for example kind 3 gives "o3"; the wall image is used for every
// kind, and the restitution and friction are the values the filter test reads back from the
// fixture.
XJObstacleModel circleObstacle(int kind, float x, float y) {
    XJObstacleModel m;
    m.key = "o" + std::to_string(kind);
    m.image = "obs_wall.png";
    m.kind = kind;
    m.x = x;
    m.y = y;
    m.shape.radius = 20.0f;
    m.restitution = 0.3f;
    m.friction = 0.4f;
    return m;
}

// The frame as the match runs it: the scheduler (actions, then per-frame updates), one physics
// step, the awake obstacle bodies copied back, then the obstacles the contacts queued.
class ObstacleTest : public ::testing::Test {
protected:
    // paths, world, context, player, audio and sound are built in declaration order, and the
    // scheduler and action manager are ready by the time the body runs.
    ObstacleTest() : paths({matchtest::resDir()}), world(b2Vec2(0.0f, -9.8f)) {
        context->model.ptm = kPtm;
        // A raw pointer to the recorder is kept before the engine takes ownership, so tests can
        // still read its calls.
        auto owned = std::make_unique<dk::test::RecordingAudioPlayer>();
        player = owned.get();
        audio = std::make_unique<dkaudio::SimpleAudioEngine>(std::move(owned),
                                                             [](const std::string& n) { return "/res/" + n; });
        sound = std::make_unique<XJSoundManager>(audio.get(), [] { return 0.5; });
        // Calls made while the engine and sound manager are being built are cleared, so each test
        // counts only its own plays.
        player->calls.clear();
        // The match's own clock: actions first, then the per-frame updates.
        scheduler->scheduleUpdate(actions.get(), dk::Scheduler::PRIORITY_SYSTEM, false);
    }

    // Each obstacle gets onExit first, as if removed from a scene; then everything is unscheduled,
    // and the action manager is released before the scheduler.
    ~ObstacleTest() override {
        for (auto& o : obstacles) o->onExit();
        obstacles.clear();
        scheduler->unscheduleAll();
        actions = nullptr;
        scheduler = nullptr;
    }

    // The scheduler and action manager are set before init, so anything init starts runs on this
    // test's clock. The glow sprite is given the same action manager so that frame() drives its
    // animation. onEnter comes before createBody, in the same order as entering a scene.
    dk::RefPtr<XJObstacle> make(const XJObstacleModel& model) {
        auto o = XJObstacle::create();
        o->setScheduler(scheduler);
        o->setActionManager(actions);
        EXPECT_TRUE(o->init(context, model));
        if (o->getGlowSprite()) o->getGlowSprite()->setActionManager(actions);
        o->setSoundManager(sound.get());
        o->onEnter();
        EXPECT_NE(o->createBody(&world), nullptr);
        obstacles.push_back(o);
        return o;
    }

    // Queued obstacles are processed after the step and the sync, so an obstacle queued twice in
    // one step is processed twice in a row.
    void frame() {
        scheduler->update(kDt);
        world.Step(kDt, 10, 10);
        for (auto& o : obstacles) {
            // Bodies that Box2D has put to sleep are not copied back, so their nodes keep their
            // last synced position.
            if (o->getBody() && o->getBody()->IsAwake()) o->syncFromBody(o->getBody(), kPtm);
        }
        for (XJObstacle* o : queued) o->processHit();
        queued.clear();
    }

    void run(float seconds) {
        // The frame count is rounded, not truncated: run(0.64f) gives 32 frames even if 0.64/0.02
        // comes out slightly below 32 in float.
        const int frames = static_cast<int>(std::lround(seconds / kDt));
        for (int i = 0; i < frames; ++i) frame();
    }

    // Both the drift check and the meteorite check measure against this width.
    static float visibleWidth() { return VisibleRect::getRect().size.width; }

    matchtest::ScopedSearchPaths paths;
    b2World world;
    std::shared_ptr<XJGameContext> context = std::make_shared<XJGameContext>();
    dk::test::RecordingAudioPlayer* player = nullptr;
    std::unique_ptr<dkaudio::SimpleAudioEngine> audio;
    std::unique_ptr<XJSoundManager> sound;
    std::vector<dk::RefPtr<XJObstacle>> obstacles;
    std::vector<XJObstacle*> queued;
    dk::RefPtr<dk::Scheduler> scheduler = dk::RefPtr<dk::Scheduler>::adopt(new dk::Scheduler());
    dk::RefPtr<dk::ActionManager> actions = dk::RefPtr<dk::ActionManager>::adopt(new dk::ActionManager());
};

// The layout holds a static hoop entry and one wall; only the wall becomes an obstacle. Because it
// has no motion keys, it is not moving, its duration is -1, and it drifts left.
TEST_F(ObstacleTest, LayoutObstacleWithoutMotionKeysDriftsLeftOneWidthPerSecond) {
    const auto dir = dk::test::makeTempDir("obstacle-layout");
    std::filesystem::create_directories(dir + "/fields");
    std::ofstream(dir + "/fields/drift.json") << R"({"bodies": [
              {"body": {"flag": "static", "key": "SBBasketHoop", "dx": 330, "dy": 420, "shape": {"cr": 4}}},
              {"key": "block", "img": "obs_block.png",
               "body": {"flag": "wall", "dx": 700, "dy": 300, "shape": {"cr": 20}}}]})";
    matchtest::ScopedSearchPaths layoutPaths({dir, matchtest::resDir()});
    XJGameItemField item;
    ASSERT_TRUE(XJGameItemCatalog::loadFieldLayout("drift.json", item));
    ASSERT_EQ(item.obstacles.size(), 1u);
    const XJObstacleModel& model = item.obstacles[0];
    EXPECT_FALSE(model.isMoving);
    EXPECT_EQ(model.duration, -1.0f);

    auto o = make(model);
    // For a visible width of W points, the drift is -W/113 metres a second.
    EXPECT_NEAR(o->getDriftVelocity().x, -visibleWidth() / kPtm, 1e-4);
    float lastX = o->getPosition().x;
    for (int second = 1; second <= 3; ++second) {
        run(1.0f);
        const float x = o->getPosition().x;
        // Fifty frames make one second, and each second must cover one visible width within 2
        // points.
        EXPECT_NEAR(lastX - x, visibleWidth(), 2.0f) << "second " << second;
        EXPECT_TRUE(o->isVisible());
        lastX = x;
    }
    // Never back at its start: the right-edge test is never met.
    EXPECT_LT(o->getPosition().x, 700.0f - 3 * visibleWidth() + 5.0f);
}

// A duration of 0 gives a kinematic body that stays put; the spin is held back until the 0.5 s
// delay has passed.
TEST_F(ObstacleTest, StandingObstacleSpinsAfterItsDelay) {
    auto m = circleObstacle(XJObstacle::kindWall, 600, 300);
    m.duration = 0.0f;
    m.angularVelocity = 2.0f;
    m.delay = 0.5f;
    m.rotation = 0.25f;
    auto o = make(m);
    b2Body* body = o->getBody();
    EXPECT_EQ(body->GetType(), b2_kinematicBody);
    EXPECT_FLOAT_EQ(body->GetAngle(), 0.25f);

    run(0.4f);
    // After 20 frames, inside the delay, the angular velocity is still exactly zero and the
    // starting angle of 0.25 is kept.
    EXPECT_EQ(body->GetAngularVelocity(), 0.0f);
    EXPECT_FLOAT_EQ(body->GetAngle(), 0.25f);

    run(0.2f);
    // Ten more frames bring time to 0.6 s, past the delay, so the body now spins at 2 rad/s; one
    // more second adds 2 rad.
    EXPECT_EQ(body->GetAngularVelocity(), 2.0f);
    const float angle = body->GetAngle();
    run(1.0f);
    EXPECT_NEAR(body->GetAngle() - angle, 2.0f, 1e-3);
    EXPECT_EQ(body->GetLinearVelocity(), b2Vec2(0, 0));
    EXPECT_NEAR(o->getPosition().x, 600.0f, 1e-3);
    EXPECT_NEAR(o->getPosition().y, 300.0f, 1e-3);
    // The sprites turn with the body, clockwise on screen for a positive spin.
    EXPECT_NEAR(o->getMainSprite()->getRotation(), -body->GetAngle() * 180.0f / b2_pi, 1e-2);
}

TEST_F(ObstacleTest, MeteoriteLeavingOnTheRightStartsAgainAfterItsDelay) {
    // The meteorite starts 100 points left of the screen, invisible and with its body disabled
    // until its 0.3 s delay has passed.
    auto m = circleObstacle(XJObstacle::kindMeteorite, -100, 400);
    m.image = "jf_meteorite00.png";
    m.duration = 0.5f;  // 3000 points a second
    m.delay = 0.3f;
    auto o = make(m);
    ASSERT_NE(o->getParticles(), nullptr);
    EXPECT_TRUE(o->getParticles()->isVisible());
    // The particles are children of the main sprite, so they move and show with it.
    EXPECT_EQ(o->getParticles()->getParent(), o->getMainSprite());
    // Hidden and inactive until its delay has passed.
    EXPECT_FALSE(o->isVisible());
    EXPECT_FALSE(o->getBody()->IsEnabled());
    run(0.2f);
    EXPECT_FALSE(o->isVisible());

    int shownAt = -1;
    int hiddenAt = -1;
    int backAt = -1;
    // The loop records the frame of the first show, the hide and the second show, stopping at the
    // second show or after 100 frames (2 s). Before any hide, a show is written to shownAt; after
    // a hide, it is written to backAt.
    for (int f = 0; f < 100 && backAt < 0; ++f) {
        const bool wasVisible = o->isVisible();
        frame();
        if (!wasVisible && o->isVisible()) (hiddenAt < 0 ? shownAt : backAt) = f;
        if (wasVisible && !o->isVisible()) {
            hiddenAt = f;
            const b2Vec2 p = o->getBody()->GetPosition();
            // At the moment it is hidden, the body is already back at its start point and
            // disabled.
            EXPECT_NEAR(p.x * kPtm, -100.0f, 1e-2);
            EXPECT_NEAR(p.y * kPtm, 400.0f, 1e-2);
            EXPECT_FALSE(o->getBody()->IsEnabled());
        }
    }
    ASSERT_GE(shownAt, 0);
    ASSERT_GT(hiddenAt, shownAt);
    ASSERT_GT(backAt, hiddenAt);
    // Across the whole visible width at 3000 points a second, then the delay again.
    EXPECT_NEAR((hiddenAt - shownAt) * kDt, (visibleWidth() + 100.0f) / 3000.0f, 0.05f);
    EXPECT_NEAR((backAt - hiddenAt) * kDt, 0.3f, 0.05f);
    EXPECT_TRUE(o->getBody()->IsEnabled());
}

// The obstacle moves from (200, 100) to (500, 300) over 1 s and back over the next second, with no
// drift.
TEST_F(ObstacleTest, MovingObstacleEasesToTheEndAndBack) {
    auto m = circleObstacle(XJObstacle::kindWall, 200, 100);
    m.isMoving = true;
    m.finalX = 500;
    m.finalY = 300;
    m.duration = 1.0f;
    auto o = make(m);
    EXPECT_TRUE(o->getBody()->IsEnabled());
    EXPECT_EQ(o->getDriftVelocity(), dk::Vec2(0, 0));

    // Converts the body's position to points so it can be compared with the node.
    auto bodyPoints = [&] {
        const b2Vec2 p = o->getBody()->GetPosition();
        return dk::Vec2(p.x * kPtm, p.y * kPtm);
    };
    run(0.25f);
    // Eased in: a quarter of the time covers an eighth of the way.
    const float share = (o->getPosition().x - 200.0f) / 300.0f;
    EXPECT_GT(share, 0.08f);
    EXPECT_LT(share, 0.2f);
    run(0.75f);
    // A tolerance of 3 points covers the last frame's step at either end.
    EXPECT_NEAR(o->getPosition().x, 500.0f, 3.0f);
    EXPECT_NEAR(o->getPosition().y, 300.0f, 3.0f);
    run(1.0f);
    EXPECT_NEAR(o->getPosition().x, 200.0f, 3.0f);
    EXPECT_NEAR(o->getPosition().y, 100.0f, 3.0f);
    // The body follows the node.
    run(0.5f);
    // At 2.5 s the obstacle is moving outward again, and the synced body must lie within half a
    // point of the node.
    EXPECT_NEAR(bodyPoints().x, o->getPosition().x, 0.5f);
    EXPECT_NEAR(bodyPoints().y, o->getPosition().y, 0.5f);
}

// The contact rule of a bomb as the match applies it: the ball is marked and the bomb queued for
// every touch.
struct BombRule : b2ContactListener {
    std::vector<XJObstacle*>* queue = nullptr;
    // Both fixtures are examined, so the bomb is found whichever side of the contact it is on;
    // non-obstacle fixtures and other kinds are skipped. Each contact pushes one entry, so two
    // balls touching in one step queue the same bomb twice.
    void BeginContact(b2Contact* c) override {
        for (b2Fixture* f : {c->GetFixtureA(), c->GetFixtureB()}) {
            auto* data = XJBodyUserData::of(f);
            if (!data || data->kind != XJBodyUserData::kindObstacle) continue;
            auto* o = static_cast<XJObstacle*>(data->object);
            if (o->getKind() != XJObstacle::kindBomb) continue;
            o->setHit(true);
            queue->push_back(o);
        }
    }
};

TEST_F(ObstacleTest, BombTouchedTwiceInOneStepGoesOffOnce) {
    // The event dispatcher is global, so its enabled state is saved here and restored at the end;
    // the listener counts shake events.
    auto* dispatcher = dk::Director::getInstance()->getEventDispatcher();
    const bool wasEnabled = dispatcher->isEnabled();
    dispatcher->setEnabled(true);
    int shakes = 0;
    auto* listener = dispatcher->addCustomListener(XJObstacle::kShakeEvent, [&](dk::EventCustom*) { ++shakes; });

    auto o = make(circleObstacle(XJObstacle::kindBomb, 700, 300));
    ASSERT_NE(o->getParticles(), nullptr);
    EXPECT_FALSE(o->getParticles()->isVisible());
    // Unlike the meteorite's, these particles hang on the obstacle itself, so they stay visible
    // when the main sprite is hidden.
    EXPECT_EQ(o->getParticles()->getParent(), o.get());
    BombRule rule;
    rule.queue = &queued;
    world.SetContactListener(&rule);
    // Two balls of the local player's filter close in from both sides at once.
    for (float side : {-1.0f, 1.0f}) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.gravityScale = 0.0f;
        // The balls start 60 points from the bomb's centre, which leaves 21 points between
        // surfaces with radii 19 and 20. At 5 m/s each ball covers 0.1 m (about 11 points) per
        // step, so the contacts begin within two or three steps.
        def.position.Set((700.0f + side * 60.0f) / kPtm, 300.0f / kPtm);
        def.linearVelocity.Set(-side * 5.0f, 0.0f);
        b2Body* ball = world.CreateBody(&def);
        b2CircleShape circle;
        circle.m_radius = 19.0f / kPtm;
        b2FixtureDef fd;
        fd.shape = &circle;
        fd.density = 1.0f;
        fd.filter.categoryBits = 2;
        // These filter values are used as given for the test's balls.
        fd.filter.maskBits = 122;
        ball->CreateFixture(&fd);
    }
    // Step by hand to see the queue the step left.
    for (int i = 0; i < 20 && queued.empty(); ++i) {
        // frame() is not used here because it would process and clear the queue; stepping stops at
        // the first step that queued anything, after at most 20 steps.
        scheduler->update(kDt);
        world.Step(kDt, 10, 10);
    }
    ASSERT_EQ(queued.size(), 2u);
    // Both entries are the same bomb, one for each ball.
    EXPECT_EQ(queued[0], queued[1]);
    // The first call sets the bomb off; the second must leave the results untouched.
    for (XJObstacle* q : queued) q->processHit();
    queued.clear();

    EXPECT_TRUE(o->hasExploded());
    EXPECT_FALSE(o->getBody()->IsEnabled());
    EXPECT_FALSE(o->getMainSprite()->isVisible());
    EXPECT_TRUE(o->getParticles()->isVisible());
    EXPECT_TRUE(o->getParticles()->isActive());
    // There is exactly one shake and one bomb sound, and the sound does not loop.
    EXPECT_EQ(shakes, 1);
    auto plays = player->callsOf("playEffect");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_NE(plays[0].path.find("audio/bomb.mp3"), std::string::npos);
    EXPECT_FALSE(plays[0].loop);

    // Touched again in a later frame: nothing more.
    o->setHit(true);
    // Even after a new hit mark and a pass through frame(), an exploded bomb adds no shake and no
    // sound.
    queued.push_back(o.get());
    frame();
    EXPECT_EQ(shakes, 1);
    EXPECT_EQ(player->callsOf("playEffect").size(), 1u);

    // The rule is a local that dies at the end of the test, while the world outlives it, so the
    // world must drop the pointer first.
    world.SetContactListener(nullptr);
    dispatcher->removeEventListener(listener);
    dispatcher->setEnabled(wasEnabled);
}

TEST_F(ObstacleTest, ProcessHitOfAnUntouchedObstacleDoesNothing) {
    // Without setHit, processHit changes nothing and plays nothing.
    auto o = make(circleObstacle(XJObstacle::kindBomb, 700, 300));
    o->processHit();
    EXPECT_TRUE(o->getBody()->IsEnabled());
    EXPECT_TRUE(o->getMainSprite()->isVisible());
    EXPECT_FALSE(o->hasExploded());
    EXPECT_TRUE(player->callsOf("playEffect").empty());
}

TEST_F(ObstacleTest, PortalGlowFlashesAtOnceAndOverlappingFlashesBothRun) {
    // The glow is a child of the main sprite and is drawn behind it at z -1. It is anchored at its
    // bottom centre so it rises from the portal, and it starts hidden with opacity 0.
    auto o = make(circleObstacle(XJObstacle::kindPortal, 700, 300));
    dk::Sprite* glow = o->getGlowSprite();
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->getParent(), o->getMainSprite());
    EXPECT_EQ(glow->getLocalZOrder(), -1);
    EXPECT_EQ(glow->getAnchorPoint(), dk::Vec2(0.5f, 0.0f));
    EXPECT_FALSE(glow->isVisible());
    EXPECT_EQ(glow->getOpacity(), 0);

    o->showGlowAnimation(0.0f);
    EXPECT_TRUE(glow->isVisible());
    run(0.1f);
    EXPECT_GT(glow->getOpacity(), 0);
    o->showGlowAnimation(0.0f);
    // A second flash does not cancel the first, so two actions run on the glow at once.
    EXPECT_EQ(actions->getNumberOfRunningActionsInTarget(glow), 2u);
    // The first ends at 0.71 s and hides the glow; the second still runs until 0.81 s.
    run(0.64f);
    // At 0.74 s only the second flash, which started at 0.1 s, is left; by 0.84 s both have ended.
    EXPECT_EQ(actions->getNumberOfRunningActionsInTarget(glow), 1u);
    run(0.1f);
    EXPECT_EQ(actions->getNumberOfRunningActionsInTarget(glow), 0u);
    EXPECT_FALSE(glow->isVisible());
    EXPECT_EQ(glow->getOpacity(), 0);

    // With a delay nothing shows until it has passed.
    o->showGlowAnimation(0.5f);
    // At 0.4 s into a 0.5 s delay the glow is still transparent; by 0.6 s it shows.
    run(0.4f);
    EXPECT_EQ(glow->getOpacity(), 0);
    run(0.2f);
    EXPECT_GT(glow->getOpacity(), 0);
}

// All the listed kinds get the same filter and a solid fixture. The body and the fixture share one
// user data record, of kind 7, whose object points back to the obstacle.
TEST_F(ObstacleTest, EveryKindMeetsBothPlayersBallsOnly) {
    EXPECT_TRUE(XJCollisionFilter::touches(XJCollisionFilter::obstacle(), XJCollisionFilter::localBall()));
    EXPECT_TRUE(XJCollisionFilter::touches(XJCollisionFilter::obstacle(), XJCollisionFilter::otherBall()));
    EXPECT_FALSE(XJCollisionFilter::touches(XJCollisionFilter::obstacle(), XJCollisionFilter::netNode()));
    for (int kind : {0, 1, 3, 4, 6, 7}) {
        SCOPED_TRACE(kind);
        auto m = circleObstacle(kind, 400, 300);
        // Kind 4 is given a 40 by 20 box in place of the circle.
        if (kind == 4) {
            m.shape = XJShapeModel();
            m.shape.vertices = {dk::Vec2(-20, -10), dk::Vec2(20, -10), dk::Vec2(20, 10), dk::Vec2(-20, 10)};
        }
        m.rotation = 0.5f;
        auto o = make(m);
        b2Fixture* f = o->getFixture();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->GetFilterData().categoryBits, 22);
        EXPECT_EQ(f->GetFilterData().maskBits, 6);
        EXPECT_EQ(f->GetFilterData().groupIndex, 0);
        EXPECT_FALSE(f->IsSensor());
        EXPECT_FLOAT_EQ(f->GetFriction(), 0.4f);
        EXPECT_FLOAT_EQ(f->GetRestitution(), 0.3f);
        EXPECT_EQ(XJBodyUserData::of(f), o->getBodyUserData());
        EXPECT_EQ(XJBodyUserData::of(o->getBody()), o->getBodyUserData());
        EXPECT_EQ(o->getBodyUserData()->kind, 7);
        EXPECT_EQ(o->getBodyUserData()->object, static_cast<void*>(o.get()));
        EXPECT_EQ(o->getBody()->GetType(), b2_kinematicBody);
        EXPECT_FLOAT_EQ(o->getBody()->GetAngle(), 0.5f);
    }
}

// With an empty shape, init still succeeds, but no body is made and the world stays empty; init
// with a null context fails.
TEST_F(ObstacleTest, ShapeBoxTwoSidedNoBodyWithoutAShape) {
    auto m = circleObstacle(XJObstacle::kindWall, 400, 300);
    m.shape = XJShapeModel();
    auto o = XJObstacle::create();
    ASSERT_TRUE(o->init(context, m));
    EXPECT_EQ(o->createBody(&world), nullptr);
    EXPECT_EQ(world.GetBodyCount(), 0);
    EXPECT_FALSE(XJObstacle::create()->init(nullptr, m));
}

}  // namespace
