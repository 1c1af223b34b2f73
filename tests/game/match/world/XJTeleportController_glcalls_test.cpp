// Portals on headless Box2D with a fixed frame time, the balls' meteor trails making their buffers
// in the GL call recorder: teleports queued from real contacts as the contact rules queue them,
// receivers looked up by key and role, the exit point and impulse read back from the ball's body,
// the wait's timing, overlapping waits, and waits cut short by the end of the match.
#include "game/match/world/XJTeleportController.h"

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
#include "engine/scene/sprites/Sprite.h"
#include "game/match/control/XJGameController.h"
#include "game/match/control/XJPlayer.h"
#include "game/match/effects/XJSoundManager.h"
#include "game/match/model/XJBodyModel.h"
#include "game/match/model/XJObstacleModel.h"
#include "game/match/model/XJPlayerModel.h"
#include "game/match/support/XJUtilities.h"
#include "game/match/world/XJBall.h"
#include "game/match/world/XJBodyUserData.h"
#include "game/match/world/XJCollisionFilter.h"
#include "game/match/world/XJGame.h"
#include "game/match/world/XJGameContext.h"
#include "game/match/world/XJObstacle.h"
#include "tests/game/match/MatchTestResources.h"
#include "tests/game/match/TestBall.h"
#include "tests/support/RecordingAudioPlayer.h"
#include "tests/support/TestPaths.h"

namespace {

// Points per metre. It is set on the context and used to turn the metres these tests use into the
// points that layouts and balls take: a portal at (5, 3) m sits at (565, 339) points.
constexpr int kPtm = 113;
// The fixed frame time. run() turns seconds into whole frames of it, so run(0.16f) is 8 frames and
// run(0.3f) is 15.
constexpr float kDt = 0.02f;
// Divided by kPtm this gives about 0.168 m, which the clearance checks below add to a portal's
// radius.
constexpr float kBallRadius = 19.0f;  // points

// The portal rule of the contacts: a ball touching a portal queues it; the controller keeps
// only senders. Records every touch between a ball and a portal.
class PortalContacts : public b2ContactListener {
public:
    // When null, touches are still recorded but nothing is queued. The test that destroys the
    // controller clears this first, so a later contact never calls into a freed controller.
    XJTeleportController* teleports = nullptr;
    // Every ball–obstacle pair in the order BeginContact saw them, queued or not. Tests read
    // front() for the first contact and scan the list for touches of a receiver.
    std::vector<std::pair<const XJBody*, const XJObstacle*>> touches;

    // This runs inside world.Step, while Box2D has the world locked, so it only queues. The ball
    // is taken out of play later, by processPendingTeleports, once the step has returned.
    void BeginContact(b2Contact* contact) override {
        XJBodyUserData* body = nullptr;
        XJBodyUserData* other = nullptr;
        // Only pairs that bodyContact accepts and whose other side is an obstacle go on. Any
        // obstacle passes here, so sorting out senders is left to the controller, as the kind-3
        // case shows.
        if (!XJBodyUserData::bodyContact(contact, &body, &other) || other->kind != XJBodyUserData::kindObstacle) return;
        // The record's object is an XJBody*, so it is first cast back to XJBody and only then down
        // to XJBall, rather than straight from void* to the derived type.
        auto* ball = static_cast<XJBall*>(static_cast<XJBody*>(body->object));
        auto* portal = static_cast<XJObstacle*>(other->object);
        touches.emplace_back(ball, portal);
        if (teleports) teleports->queueTeleport(ball, portal);
    }
};

// Builds a temporary resource folder holding a minimal meteor particle file, so the balls' trails
// can be made with no real resources. The trail here is capped at 10 particles.
std::string trailDir() {
    const auto dir = dk::test::makeTempDir("teleport");
    std::filesystem::create_directories(dir + "/particles");
    std::ofstream(dir + "/particles/d_meteor.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>maxParticles</key><real>10</real><key>duration</key><real>-1</real></dict></plist>\n";
    // The fixture's constructor hands this path to ScopedSearchPaths, so the particle file can be
    // found for as long as the fixture lives.
    return dir;
}

class Teleports : public ::testing::Test {
protected:
    // paths is declared before world, and is therefore built first, so the trail file can already
    // be found when balls are made. The rest is wiring: the context before the game and owner, and
    // the controller before any ball exists.
    Teleports() : paths({trailDir()}), world(b2Vec2(0.0f, 0.0f)) {
        context->model.ptm = static_cast<float>(kPtm);
        context->model.field.key = "level_06";
        game->setContext(context);
        owner->init(context, std::make_shared<XJPlayerModel>());
        owner->setController(&controller);
        controller.setGame(game);
        // The listener gets the controller before it is attached to the world, so no contact can
        // come in while it is still null.
        contacts.teleports = teleports.get();
        world.SetContactListener(&contacts);

        // The engine takes ownership of the recording player; player is kept only as a view for
        // reading its calls back.
        auto recording = std::make_unique<dk::test::RecordingAudioPlayer>();
        player = recording.get();
        audio = std::make_unique<dkaudio::SimpleAudioEngine>(std::move(recording),
                                                             [](const std::string& n) { return "/res/" + n; });
        audio->preloadEffect("warmup.mp3");
        sounds = std::make_unique<XJSoundManager>(audio.get(), [] { return 0.5; });
        teleports->setController(&controller);
        teleports->setSoundManager(sounds.get());
        // Clears the warm-up preload and anything else recorded during setup, so sound counts
        // start at zero in every test.
        player->calls.clear();
    }

    // Members are destroyed in reverse order, which would free the balls and sound manager before
    // the controller. Resetting it first ends its waits while everything they touch still exists.
    ~Teleports() override {
        teleports.reset();
        // contacts is destroyed before world, so the listener is detached here to leave no
        // dangling listener in the world.
        world.SetContactListener(nullptr);
    }

    // Takes a position and velocity in metres and m/s. The position is turned into points for the
    // ball, while the velocity is set on the body directly. Keeping the ref in balls keeps the
    // ball alive and makes frame() step its life.
    dk::RefPtr<XJBall> addBall(const b2Vec2& at, const b2Vec2& velocity) {
        auto b =
            matchtest::makeLocalBall(owner.get(), &controller, &world, dk::Vec2(at.x * kPtm, at.y * kPtm), kBallRadius);
        b->setActive(true);
        b->getBody()->SetLinearVelocity(velocity);
        balls.push_back(b);
        return b;
    }

    // A portal as a field layout declares it: a circle at `at` (metres), turned by `angle`.
    XJObstacle* addPortal(const std::string& key, int role, const std::string& target, float imp, const b2Vec2& at,
                          float angle = 0.0f, float radiusPoints = 30.0f, int kind = 7) {
        // The model is filled in points, as a layout gives it. role 1 sends, 2 receives and 3 is
        // both, as the cases below name them; kind 7 is what findReceiver accepts as a portal.
        XJObstacleModel model;
        model.key = key;
        model.image = "obs_portal.png";
        model.shape.radius = radiusPoints;
        model.x = at.x * kPtm;
        model.y = at.y * kPtm;
        model.rotation = angle;
        model.impulse = imp;
        model.portalTarget = target;
        model.kind = kind;
        model.portalRole = role;
        auto p = XJObstacle::create();
        // EXPECT rather than ASSERT, because gtest's ASSERT cannot return a value from a non-void
        // function. On failure the portal is still registered and returned.
        EXPECT_TRUE(p->init(context, model));
        EXPECT_NE(p->createBody(&world), nullptr);
        // Registering with the game is what findReceiver searches, in the order portals were
        // added.
        game->addObstacle(p);
        return p.get();
    }

    // One match frame: the balls' lives, the step (contacts queue), the portal controller, then the
    // scheduler's timers.
    void frame(float dt = kDt) {
        // The order matters: lives first, then the step, which queues contacts, then processing,
        // which turns the queue into waits. Only after that do the timers run, so a wait started
        // this frame already sees this frame's update.
        for (const auto& ball : balls) ball->stepLife();
        world.Step(dt, 10, 10);
        teleports->processPendingTeleports();
        dk::Director::getInstance()->getScheduler()->update(dt);
        t += dt;
    }
    void run(float seconds) {
        // lround, because 0.3f / 0.02f in floats is not exactly 15, and truncating could drop a
        // frame.
        const int n = static_cast<int>(std::lround(seconds / kDt));
        for (int i = 0; i < n; ++i) frame();
    }
    int teleportSounds() const {
        int n = 0;
        // Each matching call adds 1, since the bool converts to 0 or 1. Calls made by earlier
        // cases in the same test are counted too.
        for (const auto& c : player->callsOf("playEffect")) n += c.path == "/res/audio/teleport.mp3";
        return n;
    }
    static float speed(const b2Body* b) { return b->GetLinearVelocity().Length(); }

    matchtest::ScopedSearchPaths paths;
    b2World world;
    std::shared_ptr<XJGameContext> context = std::make_shared<XJGameContext>();
    std::shared_ptr<XJGame> game = std::make_shared<XJGame>();
    std::shared_ptr<XJPlayer> owner = std::make_shared<XJPlayer>();
    XJGameController controller;
    PortalContacts contacts;
    std::unique_ptr<XJTeleportController> teleports = std::make_unique<XJTeleportController>();
    dk::test::RecordingAudioPlayer* player = nullptr;
    std::unique_ptr<dkaudio::SimpleAudioEngine> audio;
    std::unique_ptr<XJSoundManager> sounds;
    std::vector<dk::RefPtr<XJBall>> balls;
    float t = 0.0f;
};

}  // namespace

// The ball starts 1 m left of the sender and moves right at 3 m/s, so it reaches it within 0.3 s.
TEST_F(Teleports, ASenderWhoseTargetNamesNoReceiverLeavesTheBallInPlay) {
    XJObstacle* in = addPortal("in", 1, "nowhere", 0.6f, b2Vec2(5, 3));
    addPortal("out", 2, "", 0.6f, b2Vec2(2, 5));
    auto ball = addBall(b2Vec2(4, 3), b2Vec2(3, 0));
    run(0.3f);
    ASSERT_FALSE(contacts.touches.empty()) << "the ball reached the sender";
    EXPECT_EQ(contacts.touches.front().second, in);
    EXPECT_EQ(ball->getActive(), 1.0f);
    EXPECT_TRUE(ball->getBody()->IsEnabled());
    // A queued teleport with no receiver is dropped: nothing stays pending and no wait starts.
    EXPECT_EQ(teleports->getPendingCount(), 0u);
    EXPECT_EQ(teleports->getWaitingCount(), 0u);
    // The ball came in moving in +x; being left of x = 5 at the end means it bounced back.
    EXPECT_LT(ball->getBody()->GetPosition().x, 5.0f) << "it bounced off the sender as any obstacle";
    EXPECT_EQ(teleportSounds(), 0);
}

TEST_F(Teleports, OnlySendersSendAndOnlyReceiversReceive) {
    struct Case {
        const char* what;
        int touchedRole;  // role of the portal the ball touches
        int targetRole;  // role of the only portal keyed "target"
        int targetKind;
        bool sent;
    };
    // Only the last row, a role-1 sender targeting a role-2 obstacle of kind 7, sends. Every other
    // mix of roles or kind leaves the ball in play.
    const Case cases[] = {
        {"a receiver touched does not send", 2, 2, 7, false},
        {"a portal of both roles does not send", 3, 2, 7, false},
        {"a sender is no receiver", 1, 1, 7, false},
        {"a portal of both roles is no receiver", 1, 3, 7, false},
        {"a receiving obstacle that is no portal is none", 1, 2, 3, false},
        {"sender to receiver", 1, 2, 7, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing the game leaves only this case's two portals for findReceiver to see. Balls of
        // earlier cases stay in balls and keep being stepped.
        game->clear();
        XJObstacle* touched = addPortal("touched", c.touchedRole, "target", 0.6f, b2Vec2(5, 3));
        XJObstacle* target = addPortal("target", c.targetRole, "", 0.6f, b2Vec2(2, 5), 0.0f, 30.0f, c.targetKind);
        EXPECT_EQ(teleports->findReceiver("target"), c.targetRole == 2 && c.targetKind == 7 ? target : nullptr);
        auto ball = addBall(b2Vec2(1, 1), b2Vec2(0, 0));
        // Queued by hand with no contact at all: the ball rests at (1, 1), away from both portals.
        teleports->queueTeleport(ball.get(), touched);
        frame();
        // After one frame the queue is always empty, whether or not the teleport went through.
        EXPECT_EQ(teleports->getPendingCount(), 0u);
        EXPECT_EQ(ball->getActive() == 0.0f, c.sent);
        // 0.2 s is more than the 0.15 s wait, so a sent ball is back in play by now.
        run(0.2f);
        EXPECT_EQ(ball->getActive(), 1.0f);
        const b2Vec2 d = ball->getBody()->GetPosition() - target->getBody()->GetPosition();
        // An unsent ball stays at (1, 1), about 4.12 m from the receiver at (2, 5). A sent one
        // comes out within 1 m of it.
        EXPECT_EQ(d.Length() < 1.0f, c.sent) << "the ball came out of the receiver only when sent";
    }
}

TEST_F(Teleports, TheFirstRegisteredReceiverOfAKeyIsUsed) {
    XJObstacle* in = addPortal("in", 1, "out", 0.6f, b2Vec2(5, 3));
    XJObstacle* first = addPortal("out", 2, "", 0.6f, b2Vec2(2, 5));
    addPortal("out", 2, "", 0.6f, b2Vec2(8, 5));
    // A portal with an empty key, registered fourth, so it is index 3 in the game's obstacle list.
    addPortal("", 2, "", 0.6f, b2Vec2(8, 1));
    EXPECT_EQ(teleports->findReceiver("out"), first);
    EXPECT_EQ(teleports->findReceiver("in"), nullptr);
    EXPECT_EQ(teleports->findReceiver(""), game->getObstacles()[3].get()) << "an empty key matches an empty key";
    auto ball = addBall(b2Vec2(1, 1), b2Vec2(0, 0));
    teleports->queueTeleport(ball.get(), in);
    frame();
    // The queue frame plus 8 more is 0.18 s, past the 0.15 s wait.
    run(0.16f);
    EXPECT_LT((ball->getBody()->GetPosition() - first->getBody()->GetPosition()).Length(), 1.0f);
}

TEST_F(Teleports, ExitImpulseIsFourTenthsOfTheEntrySpeedButAtLeastTheReceiversMinimum) {
    struct Case {
        b2Vec2 entry;  // m/s
        float imp;
        float expectedImpulse;
    };
    // The expected impulse is the larger of 0.4 × entry speed and the receiver's impulse. For (3,
    // -4): speed 5, 0.4 × 5 = 2.0 > 0.6. For (1, 0): 0.4 < 0.6, so 0.6.
    const Case cases[] = {
        {{1.0f, 0.0f}, 0.6f, 0.6f},  // 0.4 below imp: imp
        {{3.0f, -4.0f}, 0.6f, 2.0f},  // 0.4 x 5
        {{0.0f, 0.0f}, 0.25f, 0.25f},  // a ball at rest still leaves
        {{6.0f, 8.0f}, 4.0f, 4.0f},  // 0.4 x 10 = imp: either
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expectedImpulse);
        game->clear();
        // The sender's own impulse is 0, so only the receiver's value can show in the exit.
        XJObstacle* in = addPortal("in", 1, "out", 0.0f, b2Vec2(5, 3));
        // The receiver is turned 0.7 rad, and the exit direction checked below is the unit vector
        // of its body angle.
        XJObstacle* out = addPortal("out", 2, "", c.imp, b2Vec2(2, 5), 0.7f);
        auto ball = addBall(b2Vec2(1, 1), c.entry);
        teleports->queueTeleport(ball.get(), in);
        frame();
        EXPECT_EQ(ball->getActive(), 0.0f);
        // While it waits the ball is stopped, so its entry speed has to be taken before that, when
        // the teleport is processed.
        EXPECT_EQ(speed(ball->getBody()), 0.0f) << "out of play, the ball rests";
        // Seven more frames, 0.14 s, and the ball still waits. One more frame brings it out, so
        // the wait ends in the eighth frame after the entry frame.
        run(0.14f);
        ASSERT_EQ(ball->getActive(), 0.0f);
        run(0.02f);
        ASSERT_EQ(ball->getActive(), 1.0f);
        // Read right after the exit step: the timers ran after this frame's physics step.
        const b2Body* body = ball->getBody();
        const dk::Vec2 dir = XJUtilities::polarToVector(1.0f, out->getBody()->GetAngle());
        // The ball rested before the shot, so speed × mass recovers the impulse applied. Each
        // velocity component over the speed gives the exit direction.
        EXPECT_NEAR(speed(body) * body->GetMass(), c.expectedImpulse, 1e-4);
        EXPECT_NEAR(body->GetLinearVelocity().x / speed(body), dir.x, 1e-4);
        EXPECT_NEAR(body->GetLinearVelocity().y / speed(body), dir.y, 1e-4);
        (void)in;
    }
}

TEST_F(Teleports, AReceiverAtAngleZeroReleasesTheBallBelowItPushedStraightDown) {
    struct Case {
        float receiverRadius;  // points
        float distance;  // metres from the receiver's centre
    };
    // Box2D's linear slop, the small gap the expected clear distance adds to the two radii.
    const float slop = b2_linearSlop;
    // With a 2-point receiver the two radii plus slop come to about 0.19 m, under 0.2 m, and 0.2 m
    // is expected. With 30 points, 49/113 ≈ 0.434 m plus slop wins.
    const Case cases[] = {
        {2.0f, 0.2f},  // small enough: 0.2 m
        {30.0f, (30.0f + kBallRadius) / kPtm + slop},  // the layouts' portals: just clear of it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.receiverRadius);
        game->clear();
        XJObstacle* in = addPortal("in", 1, "out", 0.6f, b2Vec2(5, 3));
        XJObstacle* out = addPortal("out", 2, "", 0.6f, b2Vec2(2, 5), 0.0f, c.receiverRadius);
        auto ball = addBall(b2Vec2(1, 1), b2Vec2(0, 0));
        EXPECT_NEAR(XJTeleportController::exitDistance(out->getBody(), ball->getBody()), c.distance, 1e-6);
        // Turning the ball before sending it checks that the teleport moves and pushes the ball
        // without touching its angle.
        ball->getBody()->SetTransform(ball->getBody()->GetPosition(), 0.4f);
        teleports->queueTeleport(ball.get(), in);
        frame();
        run(0.16f);
        const b2Body* body = ball->getBody();
        // At angle 0 the ball is expected straight below the receiver's centre, at exactly the
        // exit distance, with purely downward velocity.
        EXPECT_NEAR(body->GetPosition().x, 2.0f, 1e-5);
        EXPECT_NEAR(body->GetPosition().y, 5.0f - c.distance, 1e-5);
        EXPECT_NEAR(body->GetLinearVelocity().x, 0.0f, 1e-5);
        EXPECT_LT(body->GetLinearVelocity().y, 0.0f);
        EXPECT_FLOAT_EQ(body->GetAngle(), 0.4f) << "the ball keeps its angle";
    }
}

// Released behind the receiver and pushed through it, a ball strikes the receiver it leaves; the
// ball must come out on the side it is shot towards, clear of the portal, and fly away from it.
TEST_F(Teleports, TheExitShotNeverMeetsTheReceiversOwnBody) {
    // Gravity is on here, so a shot that is too weak or points the wrong way would fall back onto
    // the receiver.
    world.SetGravity(b2Vec2(0.0f, -9.8f));
    // The layouts' receiver: radius 30 points, turned by -0.5 rad.
    XJObstacle* in = addPortal("in", 1, "out", 0.6f, b2Vec2(600.0f / kPtm, 230.0f / kPtm));
    XJObstacle* out = addPortal("out", 2, "", 0.6f, b2Vec2(440.0f / kPtm, 660.0f / kPtm), -0.5f);
    // The receiver's exit direction at -0.5 rad, as polarToVector gives it. The probe is set back
    // 0.2 m against it.
    const dk::Vec2 dir = XJUtilities::polarToVector(1.0f, -0.5f);

    // The ball put 0.2 m behind the receiver and shot towards it.
    auto probe = addBall(out->getBody()->GetPosition() - 0.2f * b2Vec2(dir.x, dir.y), b2Vec2(0, 0));
    // The same 0.6 impulse the receiver gives, along its own direction. The probe shows that a
    // ball let go behind the portal runs into it.
    probe->getBody()->ApplyLinearImpulse(0.6f * b2Vec2(dir.x, dir.y), probe->getBody()->GetWorldCenter(), true);
    run(0.2f);
    bool struck = false;
    for (const auto& [b, p] : contacts.touches) struck |= b == probe.get() && p == out;
    EXPECT_TRUE(struck) << "the shot from behind meets the receiver";
    // The probe is taken out of play and the touches cleared, so the scan at the end sees only the
    // teleported ball.
    probe->setActive(false);
    contacts.touches.clear();

    // The sender is 100 points, about 0.885 m, to the right. At 4 m/s the ball reaches it well
    // within the 100-frame (2 s) limit.
    auto ball = addBall(b2Vec2(500.0f / kPtm, 230.0f / kPtm), b2Vec2(4, 0));
    for (int i = 0; i < 100 && ball->getActive() != 0.0f; ++i) frame();
    ASSERT_EQ(ball->getActive(), 0.0f) << "the ball flew into the sender";
    float last = 0.0f;
    // Sixty frames is 1.2 s after the entry. Frames where the ball is still waiting are skipped,
    // and every frame in play must keep it at least 49/113 ≈ 0.434 m from the receiver's centre
    // and no closer than before.
    for (int i = 0; i < 60; ++i) {
        frame();
        if (ball->getActive() == 0.0f) continue;
        const float d = (ball->getBody()->GetPosition() - out->getBody()->GetPosition()).Length();
        EXPECT_GE(d, (30.0f + kBallRadius) / kPtm) << "never inside the receiver, t = " << t;
        EXPECT_GE(d, last) << "always moving away from it";
        last = d;
    }
    EXPECT_GT(last, 0.5f);
    for (const auto& [b, p] : contacts.touches) EXPECT_FALSE(b == ball.get() && p == out) << "touched the receiver";
    (void)in;
}

TEST_F(Teleports, TheEntryHappensInTheContactsFrameAndTheExitFifteenHundredthsLater) {
    XJObstacle* in = addPortal("in", 1, "out", 0.6f, b2Vec2(5, 3));
    XJObstacle* out = addPortal("out", 2, "", 0.6f, b2Vec2(2, 5));
    ASSERT_NE(in->getGlowSprite(), nullptr);
    ASSERT_NE(out->getGlowSprite(), nullptr);
    auto ball = addBall(b2Vec2(4, 3), b2Vec2(5, 0));
    float entry = -1.0f;
    // The frame is driven by hand to look between the step and the processing. The loop stops at
    // the first touch, or after 1 s.
    while (t < 1.0f && entry < 0.0f) {
        world.Step(kDt, 10, 10);
        const bool touched = !contacts.touches.empty();
        // The ball starts 1 m from the sender at 5 m/s. A touch queues exactly one teleport during
        // the step, and nothing is taken out of play until processing.
        EXPECT_EQ(teleports->getPendingCount(), touched ? 1u : 0u) << "queued in the step, nothing done yet";
        EXPECT_EQ(ball->getActive(), 1.0f);
        EXPECT_FALSE(in->getGlowSprite()->isVisible()) << "no flash before the step's queue is processed";
        teleports->processPendingTeleports();
        if (touched) {
            entry = t;
            EXPECT_EQ(ball->getActive(), 0.0f) << "out of play in the contact's frame, after the step";
            EXPECT_EQ(teleports->getWaitingCount(), 1u);
            EXPECT_TRUE(in->getGlowSprite()->isVisible()) << "the entry flash starts in the contact's frame";
            EXPECT_FALSE(out->getGlowSprite()->isVisible());
        }
        // The scheduler update runs after processing, as frame() does, so the new wait's timer
        // already sees this update.
        dk::Director::getInstance()->getScheduler()->update(kDt);
        t += kDt;
    }
    ASSERT_GE(entry, 0.0f);
    // The wait's timer counts from the scheduler update of the contact's frame.
    while (ball->getActive() == 0.0f && t < entry + 1.0f) {
        EXPECT_EQ(teleportSounds(), 0);
        EXPECT_FALSE(out->getGlowSprite()->isVisible()) << "no exit flash during the wait";
        frame();
    }
    EXPECT_TRUE(out->getGlowSprite()->isVisible()) << "the exit flash comes with the ball";
    // entry is the time at the start of the entry frame and t the time at the end of the exit
    // frame. Taking one frame off, the gap must be 0.15 s to within half a frame.
    EXPECT_NEAR(t - entry - kDt, 0.15f, kDt / 2) << "exit 0.15 s after the entry";
    EXPECT_EQ(teleportSounds(), 1);
    // The last effect played: the teleport sound plays once, not looped, at pitch 1.
    const auto play = player->callsOf("playEffect").back();
    EXPECT_FALSE(play.loop);
    EXPECT_EQ(play.pitch, 1.0f);
    EXPECT_EQ(teleports->getWaitingCount(), 0u);
}

TEST_F(Teleports, TwoBallsSentAFewHundredthsApartBothComeBack) {
    XJObstacle* in = addPortal("in", 1, "out", 0.6f, b2Vec2(5, 3));
    XJObstacle* out = addPortal("out", 2, "", 0.6f, b2Vec2(2, 5));
    auto first = addBall(b2Vec2(1, 1), b2Vec2(1, 0));
    auto second = addBall(b2Vec2(8, 1), b2Vec2(2, 0));
    // Frames of 0.025 s, so the second send comes 0.05 s after the first.
    teleports->queueTeleport(first.get(), in);
    frame(0.025f);
    frame(0.025f);
    teleports->queueTeleport(second.get(), in);
    frame(0.025f);
    EXPECT_EQ(first->getActive(), 0.0f);
    EXPECT_EQ(second->getActive(), 0.0f);
    EXPECT_EQ(teleports->getWaitingCount(), 2u) << "each wait has a timer of its own";
    // Both balls use the same model radius, so one exit distance holds for both.
    const float exit = XJTeleportController::exitDistance(out->getBody(), first->getBody());
    std::vector<float> backAt(2, -1.0f);
    // Sixteen frames is 0.4 s, enough for both 0.15 s waits to end.
    for (int i = 0; i < 16; ++i) {
        frame(0.025f);
        for (int k = 0; k < 2; ++k) {
            const auto& b = k == 0 ? first : second;
            // Each ball's return time is taken only once, in the first frame it is seen back in
            // play, when it must sit exactly the exit distance from the receiver.
            if (backAt[k] >= 0.0f || b->getActive() == 0.0f) continue;
            backAt[k] = t;
            EXPECT_NEAR((b->getBody()->GetPosition() - out->getBody()->GetPosition()).Length(), exit, 1e-4) << k;
        }
    }
    EXPECT_GT(backAt[0], 0.0f);
    EXPECT_GT(backAt[1], 0.0f);
    // The returns keep the 0.05 s gap between the sends, which shows each wait runs on its own
    // timer.
    EXPECT_NEAR(backAt[1] - backAt[0], 0.05f, 0.001f);
    EXPECT_EQ(teleportSounds(), 2);
    EXPECT_EQ(teleports->getWaitingCount(), 0u);
}

// A ball's life runs on while it waits in a portal. When it ends there, the miss is counted and
// the ball is reset: the portal must not bring it back into play, where it would fly on with no
// life and could still score; nor may it take over the ball's next throw.
TEST_F(Teleports, ABallWhoseLifeEndsDuringTheWaitStaysOutOfPlay) {
    struct Case {
        const char* what;
        float life;  // seconds
        bool thrownAgain;  // thrown anew once its life has ended, before the wait's end
        bool comesBack;
    };
    const Case cases[] = {
        {"its life outlasts the wait", 1.0f, false, true},
        {"its life ends during the wait", 0.06f, false, false},
        {"its life ends and it is thrown again", 0.06f, true, false},
    };
    // The counters are captured by reference in callbacks that outlive a single case, so they are
    // zeroed again at the start of each case.
    int misses = 0;
    int finished = 0;
    controller.onBallMissed = [&misses](int) { ++misses; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        game->clear();
        misses = finished = 0;
        // Sound calls are not cleared between cases, so each case compares against the count it
        // started with.
        const int soundsBefore = teleportSounds();
        XJObstacle* in = addPortal("in", 1, "out", 0.6f, b2Vec2(5, 3));
        XJObstacle* out = addPortal("out", 2, "", 0.6f, b2Vec2(2, 5));
        auto ball = addBall(b2Vec2(1, 1), b2Vec2(0, 0));
        ball->onEnter();
        // A 1 s life outlasts the 0.15 s wait; a 0.06 s life ends in the middle of it.
        ball->setLifeTime(c.life);
        ball->initCountDown([&finished] { ++finished; });
        teleports->queueTeleport(ball.get(), in);
        frame();
        ASSERT_EQ(ball->getActive(), 0.0f);
        ASSERT_EQ(teleports->getWaitingCount(), 1u);

        const b2Vec2 launch(1.0f, 0.0f);
        if (c.thrownAgain) {
            while (ball->isCountingDown() && t < 1.0f) frame();
            ASSERT_EQ(teleports->getWaitingCount(), 1u) << "the life ended first";
            // The ball is thrown again as a new throw: a new life, back in play at (8, 1) with a 1
            // m/s launch, and a new countdown, all before the old wait ends.
            ball->setLifeTime(1.0f);
            ball->setActive(true);
            ball->getBody()->SetTransform(b2Vec2(8, 1), 0.0f);
            ball->getBody()->SetLinearVelocity(launch);
            ball->initCountDown([&finished] { ++finished; });
        }
        // 0.3 s is past the end of the old wait in every case, so any late release would show by
        // now.
        run(0.3f);
        EXPECT_EQ(teleports->getWaitingCount(), 0u);
        const b2Body* body = ball->getBody();
        const float fromReceiver = (body->GetPosition() - out->getBody()->GetPosition()).Length();
        if (c.comesBack) {
            EXPECT_EQ(ball->getActive(), 1.0f);
            EXPECT_LT(fromReceiver, 2.0f) << "shot out of the receiver 0.15 s ago";
            EXPECT_TRUE(ball->isCountingDown()) << "the ball keeps its life";
            EXPECT_EQ(teleportSounds(), soundsBefore + 1);
            EXPECT_EQ(misses, 0);
        } else if (c.thrownAgain) {
            EXPECT_EQ(ball->getActive(), 1.0f);
            // A new throw from (8, 1) is more than 6 m from the receiver at (2, 5). Its unchanged
            // launch velocity shows that no exit impulse was applied.
            EXPECT_GT(fromReceiver, 5.0f) << "the new throw flies where it was thrown";
            EXPECT_NEAR(body->GetLinearVelocity().x, launch.x, 1e-4);
            EXPECT_NEAR(body->GetLinearVelocity().y, launch.y, 1e-4);
            EXPECT_TRUE(ball->isCountingDown());
            EXPECT_EQ(teleportSounds(), soundsBefore);
            EXPECT_EQ(misses, 1);
            EXPECT_EQ(finished, 1);
        } else {
            EXPECT_EQ(ball->getActive(), 0.0f) << "out of play for good";
            EXPECT_FALSE(body->IsEnabled());
            EXPECT_FALSE(ball->isVisible());
            EXPECT_FALSE(ball->isScored());
            EXPECT_FALSE(out->getGlowSprite()->isVisible()) << "nothing came out of the receiver";
            EXPECT_EQ(teleportSounds(), soundsBefore);
            EXPECT_EQ(misses, 1) << "its miss counted once";
            EXPECT_EQ(finished, 1);
        }
        // Paired with onEnter above, before the next case clears the game.
        ball->onExit();
    }
}

TEST_F(Teleports, AWaitEndsWithTheMatchAndNeverReachesWhatIsGone) {
    // Stopping the game ends every timer of the match controller, the waits included; destroying
    // the portal controller ends its own. Then the registry lets go of balls and portals and the
    // frames go on: a wait that survived would touch freed memory.
    enum Stop { stopGame, destroyController };
    for (const Stop stop : {stopGame, destroyController}) {
        SCOPED_TRACE(stop);
        // A fresh controller for each case, since the destroy case leaves none. The listener is
        // pointed at the new one too.
        teleports = std::make_unique<XJTeleportController>();
        teleports->setController(&controller);
        teleports->setSoundManager(sounds.get());
        contacts.teleports = teleports.get();
        XJObstacle* in = addPortal("in", 1, "out", 0.6f, b2Vec2(5, 3));
        addPortal("out", 2, "", 0.6f, b2Vec2(2, 5));
        auto ball = addBall(b2Vec2(1, 1), b2Vec2(1, 0));
        teleports->queueTeleport(ball.get(), in);
        frame();
        ASSERT_EQ(ball->getActive(), 0.0f);
        ASSERT_EQ(teleports->getWaitingCount(), 1u);
        if (stop == stopGame) {
            dk::Director::getInstance()->getScheduler()->unscheduleAllForTarget(&controller);
        } else {
            // The listener lets go first, so a contact during later frames cannot reach the freed
            // controller.
            contacts.teleports = nullptr;
            teleports.reset();
        }
        // Every reference to the ball goes: the fixture's list, the local ref and the game's
        // registry. Only a surviving wait could still reach it.
        balls.clear();
        ball.reset();
        game->clear();
        // Only the scheduler runs, for 0.6 s, well past the 0.15 s wait. If a wait had fired, a
        // teleport sound would have played.
        for (int i = 0; i < 30; ++i) dk::Director::getInstance()->getScheduler()->update(kDt);
        EXPECT_EQ(teleportSounds(), 0);
    }
}
