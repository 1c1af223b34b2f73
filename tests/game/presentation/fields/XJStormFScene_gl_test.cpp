// The storm field, seeded and stepped at a fixed frame with sounds recorded: the court's make-up,
// the clouds' sinking and flicker, the bolts' white flash and thunder, the wind's turns with the
// rain and leaves that follow them, matches without the storm's force, a low-end device, and balls
// blown both ways across a turn. A match on the field is written as storm_field.png, and a frame of
// a white flash as storm_flash.png.
#include "game/presentation/fields/XJStormFScene.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <set>
#include <utility>
#include <vector>

#include "engine/core/events/EventDispatcher.h"
#include "engine/scene/Camera.h"
#include "engine/scene/particles/ParticleSystemQuad.h"
#include "engine/scene/sprites/Sprite.h"
#include "game/match/control/XJGameController.h"
#include "game/match/control/XJPlayer.h"
#include "game/match/effects/XJParticleManager.h"
#include "game/match/model/XJPlayerAction.h"
#include "game/match/support/XJUtilities.h"
#include "game/match/world/XJBall.h"
#include "game/match/world/XJGame.h"
#include "game/match/world/XJWorldForce.h"
#include "game/presentation/fields/XJCloud.h"
#include "tests/game/presentation/fields/FieldSceneTest.h"

namespace {

// Sixty-four frames make a second, so bounds such as 64 × 25 frames or t ± kDt match this frame.
constexpr float kDt = 1.0f / 64.0f;  // the fixture's frame

// Converts the wind's direction to degrees via atan2. For example, (1.5, 0) gives 0, (-3, 0) gives
// 180 and (1.5, 0.5) gives about 18.43.
float angleOf(const dk::Vec2& v) { return XJUtilities::radiansToDegrees(std::atan2(v.y, v.x)); }

// Compares the red, green and blue channels one by one.
bool same(dk::Color3B a, dk::Color3B b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// What a run of frames showed: bolts by cloud, flashes, thunder claps, when each cloud settled and
// when each of its flickers began (the colour leaving its base after a wait).
struct SkyLog {
    // Pairs of (time, cloud index), taken in the frame where any of that cloud's bolts first
    // becomes visible.
    std::vector<std::pair<float, int>> bolts;
    // Times at which the white sprite turned visible, one per rising edge.
    std::vector<float> flashes;
    // One entry per thunder sound, with the frame's time; two thunders in one frame give two equal
    // entries.
    std::vector<float> thunders;
    // Per cloud, the first time it reported active, or -1 if it never did.
    std::vector<float> settled;
    // Per cloud, the list starts with the watch's start time, so index 1 is the first flicker
    // actually seen.
    std::vector<std::vector<float>> flickers;
    // The colour each cloud rested on between flickers.
    std::vector<std::vector<dk::Color3B>> restingColours;
    // Every grey a cloud was tinted to at the height of a flicker.
    std::vector<std::uint8_t> greys;
};

// Fixture for the storm field. It builds storm contexts, starts matches, and reads the sky and
// ball drift over stepped frames.
class StormField : public fieldtest::FieldSceneTest {
protected:
    // The storm's context with its wind and changing forces as asked, long enough for any test.
    static std::shared_ptr<XJGameContext> stormContext(dk::Vec2 wind, bool changing) {
        auto context = contextFor("storm", XJMatchMode::local);
        if (!context) return nullptr;
        // A 300 s limit keeps every test's waits inside the match.
        context->model.field.maxTime = 300;
        context->model.field.changingForces = changing;
        // Only forces keyed "storm" receive the requested wind; any other force keeps the
        // catalogue's values.
        for (auto& force : context->model.forces) {
            if (force.key == "storm") {
                force.forceX = wind.x;
                force.forceY = wind.y;
            }
        }
        return context;
    }

    XJStormFScene* startStorm(const std::shared_ptr<XJGameContext>& context) {
        return static_cast<XJStormFScene*>(startMatch(context).getScene());
    }

    // The angle the leaves' list gives them.
    static float definedLeavesAngle() {
        // A fresh system is made from the leaves' list file. It yields NAN when creation fails,
        // and any float comparison against NAN then fails.
        auto leaves =
            dk::retained(XJParticleManager::getInstance()->createParticleSystem(XJParticleManager::kLeavesFile));
        return leaves ? leaves->getAngle() : NAN;
    }

    // Thunder comes from either of two sound names, so both counts are added together.
    int thunders() const { return played("thunder00") + played("thunder01"); }

    // Steps `seconds` from `start`, frame by frame, noting what the sky does.
    void watchSky(XJStormFScene* scene, float start, float seconds, SkyLog& log) {
        const auto& clouds = scene->getClouds();
        const std::size_t n = clouds.size();
        log.settled.assign(n, -1.0f);
        log.flickers.assign(n, {start});
        log.restingColours.assign(n, {});
        std::vector<bool> boltShown(n, false);
        // Seconds each cloud's colour has stayed unchanged.
        std::vector<float> steady(n, 0.0f);
        std::vector<dk::Color3B> lastColour;
        for (XJCloud* cloud : clouds) lastColour.push_back(cloud->getColor());
        std::vector<bool> wasGrey(n, false);
        bool flashShown = false;
        for (float t = start; t < start + seconds;) {
            const int before = thunders();
            step(kDt);
            t += kDt;
            // Adds one entry for each thunder played during this frame.
            for (int i = thunders() - before; i > 0; --i) log.thunders.push_back(t);
            const bool flash = scene->getWhiteSprite()->isVisible();
            if (flash && !flashShown) log.flashes.push_back(t);
            flashShown = flash;
            for (std::size_t c = 0; c < n; ++c) {
                XJCloud* cloud = clouds[c];
                if (cloud->isActive() && log.settled[c] < 0.0f) log.settled[c] = t;
                bool shown = false;
                for (dk::Sprite* bolt : cloud->getBolts()) shown |= bolt->isVisible();
                // Only the rising edge is logged, so a bolt shown over several frames counts once.
                if (shown && !boltShown[c]) log.bolts.emplace_back(t, static_cast<int>(c));
                boltShown[c] = shown;
                const dk::Color3B colour = cloud->getColor();
                // A flicker tints the cloud grey (r = g = b). The dark base (71, 85, 93) is not
                // grey, so the first grey frame marks a flicker's height.
                const bool isGrey = colour.r == colour.g && colour.g == colour.b;
                if (isGrey && !wasGrey[c]) log.greys.push_back(colour.r);
                wasGrey[c] = isGrey;
                // A wait lasts a second or more; within a flicker the colour never holds that long.
                if (same(colour, lastColour[c])) {
                    steady[c] += kDt;
                    // The resting colour is logged once per wait, in the single frame where the
                    // steady time first reaches 0.9 s.
                    if (steady[c] >= 0.9f && steady[c] < 0.9f + kDt) log.restingColours[c].push_back(colour);
                } else {
                    // The colour changed during the frame just stepped, so the flicker is dated to
                    // that frame's start.
                    if (steady[c] >= 0.9f) log.flickers[c].push_back(t - kDt);
                    steady[c] = 0.0f;
                }
                lastColour[c] = colour;
            }
        }
    }

    // A ball thrown straight up from the middle of the court and followed for a second of play:
    // how far the wind carried it sideways, in metres.
    float drift() {
        // Ball bodies are collected before the throw, so the thrown one can be told apart
        // afterwards.
        auto player = controller_->getLocalPlayer();
        std::vector<b2Body*> bodies;
        for (const auto& ball : player->getBalls()) bodies.push_back(ball->getBody());
        XJPlayerAction action;
        // Released at (900, 300) with a velocity of (0, 4.9), straight up, so any sideways motion
        // comes from the wind.
        action.releaseX = 900.0f;
        action.releaseY = 300.0f;
        action.velocityX = 0.0f;
        action.velocityY = 4.9f;
        player->throwBall(action);
        // The player throws its balls in turn: the thrown one is the one now rising fast.
        b2Body* body = nullptr;
        for (b2Body* b : bodies) {
            // Only the thrown ball rises faster than 4. If several did, the last one found would
            // be taken.
            if (b && b->GetLinearVelocity().y > 4.0f) body = b;
        }
        // Returning NAN makes the caller's comparisons fail rather than pass by accident.
        if (!body) return NAN;
        const float x0 = body->GetPosition().x;
        // One physics step of 0.02 s per frame: 50 frames are a second of play.
        for (int i = 0; i < 50; ++i) step(kDt);
        // The displacement is in box2d body units, which the callers treat as metres.
        return body->GetPosition().x - x0;
    }
};

TEST_F(StormField, TheCourtHasThreeDarkCloudsWithTheirBoltsAndTheHoopInFront) {
    auto context = stormContext({1.5f, 0.0f}, true);
    ASSERT_NE(context, nullptr);
    XJGameController& controller = startMatch(context);
    auto* scene = static_cast<XJStormFScene*>(controller.getScene());
    ASSERT_EQ(scene->getClouds().size(), 3u);
    // The basket position is made relative to the visible origin, matching how the scene places
    // its nodes.
    const dk::Vec2 basket = controller.getBasketPosition() - _director->getVisibleOrigin();
    // The base colour every cloud must keep.
    const dk::Color3B dark(71, 85, 93);

    struct Expected {
        dk::Vec2 point;  // the resting point, before the 100 the cloud starts above it
        dk::Vec2 anchor;
        float scale;
        int z;
        std::vector<std::pair<dk::Vec2, bool>> bolts;  // share of the cloud's size, mirrored
        // One rotation per bolt, in the same order as the bolts.
        std::vector<float> rotations;
    };
    const dk::Rect visible = VisibleRect::getRect();
    // With an anchor y of 1, a cloud's top edge rests 100 points above the screen's top.
    const float top = visible.size.height + 100.0f;
    // The left cloud is anchored on its left edge at x 0 and the middle one is centred. The right
    // cloud is anchored on its right edge at the screen's width, and its one bolt is mirrored.
    const Expected expected[3] = {
        {{0.0f, top}, {0.0f, 1.0f}, 0.9f, 0, {{{0.1f, 0.75f}, false}}, {-30.0f}},
        {{0.5f * visible.size.width, top},
         {0.5f, 1.0f},
         0.8f,
         2,
         {{{0.25f, 0.6f}, false}, {{0.65f, 0.7f}, false}},
         {0.0f, 0.0f}},
        {{visible.size.width, top}, {1.0f, 1.0f}, 0.9f, 1, {{{0.9f, 0.7f}, true}}, {0.0f}},
    };
    // The clouds have started sinking: the entrance has ended. Their start is read back from their
    // resting point once they settle.
    step(3.6f);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        XJCloud* cloud = scene->getClouds()[i];
        const Expected& e = expected[i];
        // Clouds hang on a layer whose own z-order is 1.
        EXPECT_EQ(cloud->getParent()->getLocalZOrder(), 1) << "on the background layer";
        EXPECT_EQ(cloud->getLocalZOrder(), e.z);
        EXPECT_EQ(cloud->getAnchorPoint(), e.anchor);
        EXPECT_TRUE(same(cloud->getBaseColor(), dark));
        EXPECT_TRUE(cloud->isActive());
        EXPECT_FLOAT_EQ(cloud->getScale(), 1.0f);
        EXPECT_NEAR(cloud->getPositionX(), e.point.x, 1e-3f);
        EXPECT_NEAR(cloud->getPositionY(), e.point.y, 1e-3f) << "sank 100 to its resting point";
        ASSERT_EQ(cloud->getBolts().size(), e.bolts.size());
        const dk::Size size = cloud->getContentSize();
        for (std::size_t b = 0; b < e.bolts.size(); ++b) {
            const dk::Sprite* bolt = cloud->getBolts()[b];
            EXPECT_EQ(bolt->getParent(), cloud);
            // Bolt positions are shares of the cloud's content size. Example: a width of 400 puts
            // a bolt at share 0.1 at x 40.
            EXPECT_NEAR(bolt->getPositionX(), e.bolts[b].first.x * size.width, 1e-3f);
            EXPECT_NEAR(bolt->getPositionY(), e.bolts[b].first.y * size.height, 1e-3f);
            EXPECT_EQ(bolt->isFlippedX(), e.bolts[b].second);
            EXPECT_FLOAT_EQ(bolt->getRotation(), e.rotations[b]);
        }
    }
    EXPECT_FLOAT_EQ(scene->getClouds()[0]->getBolts()[0]->getScale(), 0.8f);

    dk::Node* background = scene->getClouds()[0]->getParent();
    // The background holds exactly five children: backdrop, three clouds and backboard.
    ASSERT_EQ(background->getChildCount(), 5u) << "backdrop, three clouds, backboard";
    const dk::Node* backboard = nullptr;
    for (dk::Node* child : background->getChildren()) {
        // The backboard is found by its z-order. If more than one child had it, the last would
        // win.
        if (child->getLocalZOrder() == XJStormFScene::zBackboard) backboard = child;
    }
    ASSERT_NE(backboard, nullptr);
    EXPECT_EQ(backboard->getPosition(), basket + dk::Vec2(-80.0f, 51.0f));

    const dk::Sprite* hoop = nullptr;
    const dk::Sprite* half = nullptr;
    // The hoop and the half backboard are looked up on the scene's layer with z-order 6, so they
    // draw in front of the balls' layers.
    for (dk::Node* layer : scene->getChildren()) {
        if (layer->getLocalZOrder() != 6) continue;
        for (dk::Node* child : layer->getChildren()) {
            if (child->getLocalZOrder() == XJStormFScene::zHoop) hoop = dynamic_cast<dk::Sprite*>(child);
            if (child->getLocalZOrder() == XJStormFScene::zHalfBackboard) half = dynamic_cast<dk::Sprite*>(child);
        }
    }
    ASSERT_NE(hoop, nullptr);
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(hoop->getPosition(), basket + dk::Vec2(-40.0f, -8.0f));
    EXPECT_EQ(half->getPosition(), basket + dk::Vec2(-98.0f, 52.0f));

    dk::Sprite* white = scene->getWhiteSprite();
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(white->getParent(), controller.getOverlayLayer());
    // The white sprite's scale equals the far corner of the visible rectangle, and it is centred
    // on the screen.
    EXPECT_FLOAT_EQ(white->getScaleX(), visible.getMaxX());
    EXPECT_FLOAT_EQ(white->getScaleY(), visible.getMaxY());
    EXPECT_EQ(white->getPosition(), VisibleRect::getCenter() - _director->getVisibleOrigin());

    auto* rain = scene->getOwnedParticleSystem(XJParticleManager::kRain);
    auto* leaves = scene->getOwnedParticleSystem(XJParticleManager::kLeave);
    ASSERT_NE(rain, nullptr);
    ASSERT_NE(leaves, nullptr);
    // Rain sits on a layer with z-order 7.
    EXPECT_EQ(rain->getParent()->getLocalZOrder(), 7);
    // With a positive wind, rain starts at the top centre and leaves at the left edge.
    EXPECT_EQ(rain->getPosition(), VisibleRect::getTop() - _director->getVisibleOrigin());
    EXPECT_EQ(leaves->getPosition(), VisibleRect::getLeft() - _director->getVisibleOrigin());
    EXPECT_TRUE(rain->isActive());
    EXPECT_TRUE(leaves->isActive());
    EXPECT_FLOAT_EQ(rain->getAngle(), 0.0f) << "along a wind of (1.5, 0)";
    // The leaves keep the angle from their list file.
    EXPECT_FLOAT_EQ(leaves->getAngle(), definedLeavesAngle());
}

class StormSky : public StormField, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(StormSky, ACloudThrowsNoBoltWhileItSinksNorInTheFlickerBegunAtTheEntrance) {
    // Seeding before the scene is built makes the bolt timing depend on each parameter.
    seed(GetParam());
    auto* scene = buildScene<XJStormFScene>(false);
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->getClouds().size(), 3u);
    std::vector<float> startY;
    // Start heights are read before the entrance ends, so the 100-point sink can be checked.
    for (XJCloud* cloud : scene->getClouds()) startY.push_back(cloud->getPositionY());
    endEntrance();
    SkyLog log;
    watchSky(scene, 0.0f, 20.0f, log);
    for (std::size_t c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        // Each cloud settles between 2 and 3.5 s after the entrance.
        EXPECT_GE(log.settled[c], 2.0f);
        EXPECT_LE(log.settled[c], 3.5f + kDt);
        EXPECT_NEAR(scene->getClouds()[c]->getPositionY(), startY[c] - 100.0f, 1e-3f);
        std::vector<float> bolts;
        for (const auto& [t, cloud] : log.bolts) {
            if (cloud == static_cast<int>(c)) bolts.push_back(t);
        }
        ASSERT_FALSE(bolts.empty()) << "a settled cloud throws bolts";
        ASSERT_GE(log.flickers[c].size(), 2u);
        EXPECT_GE(bolts.front(), log.settled[c]);
        // flickers[c][1] is the first flicker seen after the watch started; index 0 is only the
        // start time.
        EXPECT_GE(bolts.front(), log.flickers[c][1] - kDt) << "not in the flicker begun at the entrance";
        // Each bolt starts a flicker; a settled cloud's every flicker throws one.
        for (float t : bolts) {
            // A bolt counts as starting a flicker if it lies within two frames of one.
            const bool atFlicker = std::any_of(log.flickers[c].begin(), log.flickers[c].end(),
                                               [t](float f) { return std::fabs(f - t) <= 2.0f * kDt; });
            EXPECT_TRUE(atFlicker) << "bolt at " << t;
        }
        // A flicker that starts in the frame the cloud settles may go either way; every later one
        // throws a bolt.
        int settledFlickers = 0;
        for (float f : log.flickers[c]) {
            // Flickers within two frames of settling are skipped, since either outcome is accepted
            // there.
            if (f <= log.settled[c] + 2.0f * kDt) continue;
            ++settledFlickers;
            const bool withBolt =
                std::any_of(bolts.begin(), bolts.end(), [f](float t) { return std::fabs(f - t) <= 2.0f * kDt; });
            EXPECT_TRUE(withBolt) << "flicker at " << f;
        }
        // At least three flickers after settling in 20 s.
        EXPECT_GE(settledFlickers, 3);
    }
    // No flash comes in the first 2 s after the entrance.
    for (float t : log.flashes) EXPECT_GT(t, 2.0f) << "no flash while every cloud sinks";
}

INSTANTIATE_TEST_SUITE_P(Seeds, StormSky, ::testing::Values(7u, 8u, 9u));

TEST_F(StormField, EveryFlickerEndsOnTheCloudsBaseColour) {
    auto* scene = buildScene<XJStormFScene>(false);
    ASSERT_NE(scene, nullptr);
    endEntrance();
    SkyLog log;
    // Sixty seconds gives each cloud many flicker-and-wait cycles.
    watchSky(scene, 0.0f, 60.0f, log);
    for (std::size_t c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        ASSERT_GE(log.restingColours[c].size(), 12u) << "many flickers, each followed by a wait";
        for (const dk::Color3B& colour : log.restingColours[c]) {
            EXPECT_TRUE(same(colour, scene->getClouds()[c]->getBaseColor()))
                << int(colour.r) << "," << int(colour.g) << "," << int(colour.b);
        }
    }
    ASSERT_FALSE(log.greys.empty());
    for (std::uint8_t grey : log.greys) {
        // The flicker grey runs from 153 to 255 in each channel.
        EXPECT_GE(grey, 153);
        EXPECT_LE(grey, 255);
    }
}

TEST_F(StormField, BoltsFlashTheScreenAtMostOnceInThreeToFiveSecondsWithOneThunderEach) {
    auto* scene = buildScene<XJStormFScene>(false);
    ASSERT_NE(scene, nullptr);
    endEntrance();
    SkyLog log;
    watchSky(scene, 0.0f, 150.0f, log);
    // 150 s of sky must give at least ten flashes.
    ASSERT_GE(log.flashes.size(), 10u);
    // The vectors are compared element by element, so the counts and the frames must both match.
    EXPECT_EQ(log.thunders, log.flashes) << "one thunder with each flash, in its frame";
    for (std::size_t i = 1; i < log.flashes.size(); ++i) {
        // Consecutive flashes are at least 3 s apart, less one frame.
        EXPECT_GE(log.flashes[i] - log.flashes[i - 1], 3.0f - kDt) << "flash " << i;
    }
    // Every flash answers a bolt; a bolt once the flash is free again always flashes.
    int tripleWindows = 0;
    for (std::size_t b = 0; b < log.bolts.size(); ++b) {
        const float t = log.bolts[b].first;
        // A flash answers a bolt if it falls from one frame before to two frames after it.
        const auto flashAt = std::find_if(log.flashes.begin(), log.flashes.end(),
                                          [t](float f) { return f >= t - kDt && f <= t + 2.0f * kDt; });
        // Holds the latest flash before this bolt's window. With none it stays at -100, so the
        // first bolt always counts as free.
        float lastFlash = -100.0f;
        for (float f : log.flashes) {
            if (f < t - kDt) lastFlash = f;
        }
        // Busy lasts at most 5 s, so a bolt after that must flash. Example: last flash at 10 s and
        // bolt at 15.1 s gives 5.1, above 5.03, so a flash is required.
        if (t - lastFlash > 5.0f + 2.0f * kDt) {
            EXPECT_NE(flashAt, log.flashes.end()) << "bolt at " << t;
        }
        // Three clouds bolting within two seconds, the first of them flashing: one flash, one thunder.
        std::set<int> clouds;
        float end = t;
        // Gathers every bolt within 2 s of this one, noting which clouds threw them and the last
        // one's time.
        for (std::size_t o = b; o < log.bolts.size() && log.bolts[o].first <= t + 2.0f; ++o) {
            clouds.insert(log.bolts[o].second);
            end = log.bolts[o].first;
        }
        // When all three clouds bolt inside the window and the first bolt flashes, the window may
        // hold exactly one flash and one thunder.
        if (clouds.size() == 3 && flashAt != log.flashes.end()) {
            ++tripleWindows;
            const auto in = [&](const std::vector<float>& v) {
                return std::count_if(v.begin(), v.end(),
                                     [&](float f) { return f >= t - kDt && f <= end + 2.0f * kDt; });
            };
            EXPECT_EQ(in(log.flashes), 1) << "bolts from " << t << " to " << end;
            EXPECT_EQ(in(log.thunders), 1) << "bolts from " << t << " to " << end;
        }
    }
    EXPECT_GT(tripleWindows, 0) << "the seed gives three clouds bolting within two seconds";
    for (float t : log.flashes) {
        // Checks the other direction: no flash may appear without a bolt near it.
        const bool answered = std::any_of(log.bolts.begin(), log.bolts.end(), [t](const auto& bolt) {
            return t >= bolt.first - kDt && t <= bolt.first + 2.0f * kDt;
        });
        EXPECT_TRUE(answered) << "flash at " << t;
    }
}

TEST_F(StormField, AFlashFadesToHalfToSevenTenthsWhiteAndHidesWithinAFifthOfASecond) {
    auto* scene = buildScene<XJStormFScene>(false);
    ASSERT_NE(scene, nullptr);
    dk::Sprite* white = scene->getWhiteSprite();
    ASSERT_NE(white, nullptr);
    EXPECT_FALSE(white->isVisible());
    auto* dispatcher = _director->getEventDispatcher();
    for (int flash = 0; flash < 8; ++flash) {
        SCOPED_TRACE(flash);
        const int before = thunders();
        // The white-screen event is sent directly, without any cloud, to test the scene's response
        // alone.
        dispatcher->dispatchCustom(XJCloud::kWhiteScreenEvent);
        // The scene turns busy, plays its thunder and shows the white sprite within the dispatch
        // itself.
        EXPECT_TRUE(scene->isFlashBusy());
        EXPECT_EQ(thunders(), before + 1);
        EXPECT_TRUE(white->isVisible());
        // Fine frames, so the peak is seen near its end.
        int peak = 0;
        float shown = 0.0f;
        // Steps of 1/1024 s catch the opacity close to its peak.
        constexpr float dt = 1.0f / 1024.0f;
        auto* scheduler = _director->getScheduler();
        // Runs until the sprite hides, for at most 1 s.
        while (white->isVisible() && shown < 1.0f) {
            scheduler->update(dt);
            shown += dt;
            peak = std::max(peak, static_cast<int>(white->getOpacity()));
            // Thunder and flash come once, however many bolts ask.
            dispatcher->dispatchCustom(XJCloud::kWhiteScreenEvent);
        }
        EXPECT_FALSE(white->isVisible());
        // Shown for at most 0.2 s, plus two fine steps.
        EXPECT_LE(shown, 0.2f + 2.0f * dt);
        // The fade out may start within the frame that ends the fade in.
        EXPECT_GE(peak, 118);
        // Half white is about 0.5 × 255 ≈ 128 and seven tenths is 0.7 × 255 ≈ 178.
        EXPECT_LE(peak, 178);
        EXPECT_EQ(thunders(), before + 1);
        // Free again 3 to 5 seconds after the event.
        float busy = shown;
        while (scene->isFlashBusy() && busy < 6.0f) {
            step(kDt);
            busy += kDt;
        }
        EXPECT_GE(busy, 3.0f - kDt);
        EXPECT_LE(busy, 5.0f + kDt);
    }
}

TEST_F(StormField, WithoutChangingForcesTheWindNeverTurnsAndTheRainKeepsItsAngle) {
    // Without changing forces the wind (1.5, 0.5) should stay fixed, and rain should follow its
    // angle of about 18.43 degrees.
    auto context = stormContext({1.5f, 0.5f}, false);
    ASSERT_NE(context, nullptr);
    XJStormFScene* scene = startStorm(context);
    auto force = controller_->getGame()->getForce("storm");
    ASSERT_NE(force, nullptr);
    auto* rain = scene->getOwnedParticleSystem(XJParticleManager::kRain);
    auto* leaves = scene->getOwnedParticleSystem(XJParticleManager::kLeave);
    ASSERT_NE(rain, nullptr);
    ASSERT_NE(leaves, nullptr);
    const float angle = angleOf({1.5f, 0.5f});
    EXPECT_FLOAT_EQ(rain->getAngle(), angle);
    // Start and end spin are the negative of the angle.
    EXPECT_FLOAT_EQ(rain->getStartSpin(), -angle);
    EXPECT_FLOAT_EQ(rain->getEndSpin(), -angle);
    // With forces that do not change, the scene keeps no wind node and no storm force.
    EXPECT_EQ(scene->getWindNode(), nullptr);
    EXPECT_EQ(scene->getStormForce(), nullptr);
    const dk::Vec2 leavesAt = leaves->getPosition();
    // Sixty seconds of frames, with the scene's own update run after each step.
    for (float t = 0.0f; t < 60.0f; t += kDt) {
        step(kDt);
        scene->update(kDt);
        ASSERT_EQ(scene->getWindState(), XJStormFScene::windSteady) << t;
        ASSERT_EQ(force->getForce(), dk::Vec2(1.5f, 0.5f)) << t;
        ASSERT_FLOAT_EQ(rain->getAngle(), angle) << t;
        ASSERT_TRUE(leaves->isActive()) << t;
        // The leaves never move or stop.
        ASSERT_EQ(leaves->getPosition(), leavesAt) << t;
    }
}

TEST_F(StormField, AWindOfThreeTurnsWithinSixteenToTwentyFourSecondsAndTheRainAndLeavesFollow) {
    auto context = stormContext({3.0f, 0.0f}, true);
    ASSERT_NE(context, nullptr);
    XJStormFScene* scene = startStorm(context);
    auto force = controller_->getGame()->getForce("storm");
    ASSERT_EQ(scene->getStormForce(), force);
    ASSERT_NE(scene->getWindNode(), nullptr);
    // The wind node's position carries the wind vector. Before any turn, both it and the target
    // equal the starting wind (3, 0).
    EXPECT_EQ(scene->getWindNode()->getPosition(), dk::Vec2(3.0f, 0.0f));
    EXPECT_EQ(scene->getWindTarget(), dk::Vec2(3.0f, 0.0f));
    auto* rain = scene->getOwnedParticleSystem(XJParticleManager::kRain);
    auto* leaves = scene->getOwnedParticleSystem(XJParticleManager::kLeave);
    ASSERT_NE(rain, nullptr);
    ASSERT_NE(leaves, nullptr);
    const float leavesAngle = definedLeavesAngle();
    const dk::Vec2 origin = _director->getVisibleOrigin();
    const dk::Vec2 left = VisibleRect::getLeft() - origin;
    const dk::Vec2 right = VisibleRect::getRight() - origin;
    EXPECT_EQ(leaves->getPosition(), left);
    EXPECT_FLOAT_EQ(rain->getAngle(), 0.0f);

    // Two turns: to the left, then back to the right.
    float t = 0.0f;
    // Turn start times are measured from the previous turn's start, or from the match start for
    // the first turn.
    float lastStart = 0.0f;
    dk::Vec2 before = force->getForce();
    for (int turn = 0; turn < 2; ++turn) {
        SCOPED_TRACE(turn);
        // The break skips the steady checks in the frame where the turn begins.
        while (scene->getWindState() == XJStormFScene::windSteady && t < 60.0f) {
            step(kDt);
            t += kDt;
            if (scene->getWindState() != XJStormFScene::windSteady) break;
            ASSERT_EQ(force->getForce(), before) << "steady at " << t;
            ASSERT_TRUE(leaves->isActive()) << t;
        }
        ASSERT_EQ(scene->getWindState(), XJStormFScene::windTurning);
        // The second turn's interval includes the first turn's 8 to 12 s of turning.
        EXPECT_GE(t - lastStart, 16.0f - kDt) << "turn starts at " << t;
        EXPECT_LE(t - lastStart, 24.0f + kDt) << "turn starts at " << t;
        lastStart = t;
        // The leaves stop and wait at the edge the new wind blows from.
        EXPECT_FALSE(leaves->isActive());
        // If the old wind blew right, the new one comes from the right, so the leaves wait at the
        // right edge.
        EXPECT_EQ(leaves->getPosition(), before.x > 0.0f ? right : left);
        // The first turn flips the leaves by 180 degrees and the second restores them. remainder
        // treats 180 and -180 alike.
        EXPECT_NEAR(std::remainder(leaves->getAngle() - leavesAngle - (turn == 0 ? 180.0f : 0.0f), 360.0f), 0.0f,
                    1e-3f);

        const float turnStart = t;
        bool crossed = false;
        while (scene->getWindState() == XJStormFScene::windTurning && t < 100.0f) {
            step(kDt);
            t += kDt;
            if (scene->getWindState() != XJStormFScene::windTurning) break;
            const dk::Vec2 wind = force->getForce();
            // Each frame, the force is the wind node's current position.
            ASSERT_EQ(wind, scene->getWindNode()->getPosition()) << t;
            ASSERT_FLOAT_EQ(wind.y, 0.0f);
            ASSERT_FLOAT_EQ(rain->getAngle(), angleOf(wind)) << t;
            ASSERT_FLOAT_EQ(rain->getStartSpin(), -angleOf(wind)) << t;
            ASSERT_FLOAT_EQ(rain->getEndSpin(), -angleOf(wind)) << t;
            ASSERT_FALSE(leaves->isActive()) << "the leaves wait for the turn's end, at " << t;
            // crossed becomes true once the wind's x takes the sign opposite to the old wind.
            crossed |= (wind.x > 0.0f) != (before.x > 0.0f);
        }
        EXPECT_TRUE(crossed);
        EXPECT_GE(t - turnStart, 8.0f - kDt);
        EXPECT_LE(t - turnStart, 12.0f + kDt);
        const dk::Vec2 after = force->getForce();
        EXPECT_EQ(after, scene->getWindTarget()) << "the turn ends on its target";
        // The new magnitude is 0.8 to 1.1 of the old one, reversed. Example: from 3, the new x
        // lies between -2.4 and -3.3, as the first turn's check states.
        EXPECT_GE(std::fabs(after.x), 0.8f * std::fabs(before.x) - 1e-4f);
        EXPECT_LE(std::fabs(after.x), 1.1f * std::fabs(before.x) + 1e-4f);
        EXPECT_LT(after.x * before.x, 0.0f) << "reversed";
        EXPECT_FLOAT_EQ(after.y, 0.0f);
        if (turn == 0) {
            EXPECT_GE(after.x, -3.3f - 1e-4f);
            EXPECT_LE(after.x, -2.4f + 1e-4f);
            // A wind with negative x has an angle of 180.
            EXPECT_FLOAT_EQ(rain->getAngle(), 180.0f) << "the rain blows left";
        }
        EXPECT_TRUE(leaves->isActive()) << "the leaves start again at the turn's end";
        // The next turn is checked against this turn's result.
        before = after;
    }
}

struct WindStart {
    // The starting wind's x component.
    float x;
    // Whether leaves are expected at the right edge with their angle reduced by 180.
    bool fromRight;
    friend std::ostream& operator<<(std::ostream& os, const WindStart& c) { return os << "wind x " << c.x; }
};

class StormWindStart : public StormField, public ::testing::WithParamInterface<WindStart> {};

TEST_P(StormWindStart, LeavesBlowInFromTheRightWhenTheWindStartsAtZeroOrLess) {
    const WindStart c = GetParam();
    auto context = stormContext({c.x, 0.0f}, true);
    ASSERT_NE(context, nullptr);
    XJStormFScene* scene = startStorm(context);
    auto* leaves = scene->getOwnedParticleSystem(XJParticleManager::kLeave);
    ASSERT_NE(leaves, nullptr);
    const dk::Vec2 origin = _director->getVisibleOrigin();
    // A wind x of zero or less puts the leaves on the right edge.
    EXPECT_EQ(leaves->getPosition(), (c.fromRight ? VisibleRect::getRight() : VisibleRect::getLeft()) - origin);
    EXPECT_FLOAT_EQ(leaves->getAngle(), definedLeavesAngle() - (c.fromRight ? 180.0f : 0.0f));
    EXPECT_TRUE(leaves->isActive());
}

INSTANTIATE_TEST_SUITE_P(Winds, StormWindStart,
                         ::testing::Values(WindStart{1.5f, false}, WindStart{0.0f, true}, WindStart{-1.5f, true}),
                         [](const auto& info) {
                             const float x = info.param.x;
                             return std::string(x > 0.0f ? "Positive" : x < 0.0f ? "Negative" : "Zero");
                         });

struct Forces {
    const char* name;
    // keepForce: true renames the single force instead, so a world force remains under another
    // key.
    bool keepForce;  // false: the context has no world force at all
    // Whether the scene is expected to own rain and leaves.
    bool rainAndLeaves;
    friend std::ostream& operator<<(std::ostream& os, const Forces& c) { return os << c.name; }
};

class StormWithoutItsForce : public StormField, public ::testing::WithParamInterface<Forces> {};

TEST_P(StormWithoutItsForce, HasNoTurnsAndReadsNoMissingForce) {
    const Forces c = GetParam();
    SCOPED_TRACE(c.name);
    auto context = stormContext({1.5f, 0.0f}, true);
    ASSERT_NE(context, nullptr);
    if (c.keepForce) {
        // The storm context must hold exactly one force. Renaming it leaves no "storm" force to
        // turn.
        ASSERT_EQ(context->model.forces.size(), 1u);
        context->model.forces[0].key = "gust";
    } else {
        context->model.forces.clear();
    }
    XJStormFScene* scene = startStorm(context);
    auto* rain = scene->getOwnedParticleSystem(XJParticleManager::kRain);
    auto* leaves = scene->getOwnedParticleSystem(XJParticleManager::kLeave);
    // With no world forces the scene creates neither system; with another force it creates both at
    // their lists' angles.
    EXPECT_EQ(rain != nullptr, c.rainAndLeaves);
    EXPECT_EQ(leaves != nullptr, c.rainAndLeaves);
    if (rain) {
        auto defined =
            dk::retained(XJParticleManager::getInstance()->createParticleSystem(XJParticleManager::kRainFile));
        EXPECT_FLOAT_EQ(rain->getAngle(), defined->getAngle()) << "the list's own angle";
        EXPECT_FLOAT_EQ(leaves->getAngle(), definedLeavesAngle());
    }
    EXPECT_EQ(scene->getStormForce(), nullptr);
    EXPECT_EQ(scene->getWindNode(), nullptr);
    // Forty seconds is longer than the 16 to 24 s wait before a turn.
    step(40.0f);
    EXPECT_EQ(scene->getWindState(), XJStormFScene::windSteady);
    if (c.keepForce) {
        // The renamed force keeps its value, since nothing turns it.
        EXPECT_EQ(controller_->getGame()->getForce("gust")->getForce(), dk::Vec2(1.5f, 0.0f));
    }
    if (leaves) {
        EXPECT_TRUE(leaves->isActive());
    }
}

INSTANTIATE_TEST_SUITE_P(Contexts, StormWithoutItsForce,
                         ::testing::Values(Forces{"no world forces", false, false},
                                           Forces{"a force of another name", true, true}),
                         [](const auto& info) {
                             return std::string(info.param.keepForce ? "OtherForce" : "NoForces");
                         });

TEST_F(StormField, ALowEndDeviceKeepsThirtyPercentOfEachSystemAndSmallerDrops) {
    auto context = stormContext({1.5f, 0.0f}, true);
    ASSERT_NE(context, nullptr);
    XJStormFScene* scene = startStorm(context);
    auto* manager = XJParticleManager::getInstance();
    auto* rain = scene->getOwnedParticleSystem(XJParticleManager::kRain);
    auto* leaves = scene->getOwnedParticleSystem(XJParticleManager::kLeave);
    ASSERT_NE(rain, nullptr);
    ASSERT_NE(leaves, nullptr);
    const std::int32_t rainCount = manager->getDefinedParticleCount(XJParticleManager::kRain);
    const std::int32_t leavesCount = manager->getDefinedParticleCount(XJParticleManager::kLeave);
    ASSERT_FALSE(scene->isLowEnd());
    EXPECT_EQ(rain->getTotalParticles(), rainCount);
    EXPECT_EQ(leaves->getTotalParticles(), leavesCount);
    // This check ensures that the size 22 expected later is the low-end change and not the list's
    // own value.
    ASSERT_NE(rain->getStartSize(), 22.0f) << "the list's drops are larger";

    // The hook again, as the match core calls it on a low-end device.
    scene->setLowEnd(true);
    // The ambient particles are re-added under the rain's parent with the low-end flag set.
    scene->addAmbientParticles(rain->getParent());
    // The cast truncates. For example, 250 gives 75 and 333 gives 99.9, which becomes 99.
    EXPECT_EQ(rain->getTotalParticles(), static_cast<std::int32_t>(0.3f * static_cast<float>(rainCount)));
    EXPECT_EQ(leaves->getTotalParticles(), static_cast<std::int32_t>(0.3f * static_cast<float>(leavesCount)));
    EXPECT_FLOAT_EQ(rain->getStartSize(), 22.0f);
    EXPECT_FLOAT_EQ(rain->getEndSize(), 22.0f);
    EXPECT_TRUE(rain->isActive());
    EXPECT_TRUE(leaves->isActive());
}

TEST_F(StormField, ANewStormMatchStartsItsRainAndLeavesFromTheListsNotFromTheLastTurn) {
    auto context = stormContext({1.5f, 0.0f}, true);
    ASSERT_NE(context, nullptr);
    // retained keeps the first scene alive after the second match starts.
    auto first = dk::retained(startStorm(context));
    auto* leaves = first->getOwnedParticleSystem(XJParticleManager::kLeave);
    auto* rain = first->getOwnedParticleSystem(XJParticleManager::kRain);
    ASSERT_NE(leaves, nullptr);
    // flipLeaves takes 180 from the leaves' angle, and rain is set to 180, as for a left wind.
    first->flipLeaves();  // the match ends during a turn to the left
    rain->setAngle(180.0f);
    ASSERT_FLOAT_EQ(leaves->getAngle(), definedLeavesAngle() - 180.0f);

    XJStormFScene* second = startStorm(stormContext({1.5f, 0.0f}, true));
    ASSERT_NE(second, first.get());
    // The second scene takes over the same leaves system, and the first no longer owns it.
    EXPECT_EQ(second->getOwnedParticleSystem(XJParticleManager::kLeave), leaves) << "the shared system";
    EXPECT_EQ(first->getOwnedParticleSystem(XJParticleManager::kLeave), nullptr) << "no longer the first's";
    // The system is reset to its list angle and the left edge, and rain to 0 for the wind (1.5,
    // 0).
    EXPECT_FLOAT_EQ(leaves->getAngle(), definedLeavesAngle());
    EXPECT_EQ(leaves->getPosition(), VisibleRect::getLeft() - _director->getVisibleOrigin());
    EXPECT_FLOAT_EQ(rain->getAngle(), 0.0f);
    EXPECT_TRUE(leaves->isActive());
}

TEST_F(StormField, PausingTheMatchFreezesATurningWind) {
    auto context = stormContext({2.0f, 0.0f}, true);
    ASSERT_NE(context, nullptr);
    XJStormFScene* scene = startStorm(context);
    auto force = controller_->getGame()->getForce("storm");
    float t = 0.0f;
    // Waits up to 30 s for a turn, then 2 s more. A turn lasts at least 8 s, so it is still under
    // way.
    while (scene->getWindState() == XJStormFScene::windSteady && t < 30.0f) {
        step(kDt);
        t += kDt;
    }
    step(2.0f);
    ASSERT_EQ(scene->getWindState(), XJStormFScene::windTurning);
    controller_->pauseGame();
    const dk::Vec2 frozen = force->getForce();
    step(5.0f);
    // Five seconds of paused frames must leave the force unchanged.
    EXPECT_EQ(force->getForce(), frozen);
    controller_->resumeGame();
    step(1.0f);
    // One second after resuming the turn is still running, so the force has moved.
    EXPECT_NE(force->getForce(), frozen);
}

TEST_F(StormField, BallsThrownAcrossATurnAreBlownOneWayThenTheOther) {
    auto context = contextFor("storm", XJMatchMode::local);
    ASSERT_NE(context, nullptr);
    context->model.field.maxTime = 300;
    // The catalogue's own storm context is used, changed only in its time limit.
    ASSERT_TRUE(context->model.field.changingForces) << "the catalogue's storm turns its wind";
    XJStormFScene* scene = startStorm(context);
    auto force = controller_->getGame()->getForce("storm");
    ASSERT_NE(force, nullptr);
    const float wind = force->getForce().x;
    ASSERT_GT(wind, 0.5f);
    step(4.0f);  // past the countdown

    // Straight up and down for a second: the wind alone moves it sideways, by about fx t^2 / 2.
    const float early = drift();
    // Example: a wind of 1.5 gives bounds of 0.525 to 0.975.
    EXPECT_GT(early, 0.35f * wind) << "blown to the right";
    EXPECT_LT(early, 0.65f * wind);

    float t = 4.0f;
    // Waits up to 30 s for the turn to begin, then until it ends, at most 50 s in all.
    while (scene->getWindState() == XJStormFScene::windSteady && t < 30.0f) {
        step(kDt);
        t += kDt;
    }
    ASSERT_EQ(scene->getWindState(), XJStormFScene::windTurning);
    while (scene->getWindState() == XJStormFScene::windTurning && t < 50.0f) {
        step(kDt);
        t += kDt;
    }
    const float turned = force->getForce().x;
    ASSERT_LT(turned, -0.5f);
    const float late = drift();
    // With the turned wind negative, the drift must lie between 0.65 and 0.35 of it.
    EXPECT_LT(late, 0.35f * turned) << "blown to the left";
    EXPECT_GT(late, 0.65f * turned);
}

TEST_F(StormField, AMatchUnderTheStormIsDrawn) {
    auto context = stormContext({1.5f, 0.0f}, true);
    ASSERT_NE(context, nullptr);
    XJStormFScene* scene = startStorm(context);
    // Clouds settled, rain and leaves well under way, no flash on screen.
    step(6.0f);
    // Steps until no flash is shown and the flash is free, for at most 20 s.
    for (float t = 0.0f; t < 20.0f && (scene->getWhiteSprite()->isVisible() || scene->isFlashBusy()); t += kDt) {
        step(kDt);
    }
    ASSERT_FALSE(scene->isFlashBusy());
    for (XJCloud* cloud : scene->getClouds()) {
        for (dk::Sprite* bolt : cloud->getBolts()) bolt->setVisible(false);  // one still fading
    }
    renderThroughCamera(scene, scene->getDefaultCamera());
    const dk::test::Frame frame = readFrame();
    ASSERT_FALSE(frame.empty());
    EXPECT_TRUE(frame.writePng("storm_field.png"));

    // The clouds darken the top of the screen: most of its top band is dark, bluish grey.
    int dark = 0, total = 0;
    // Samples the last twelfth of the frame's rows, every third row and fifth column. For example,
    // with a height of 720 that is rows 660 to 719.
    for (int y = frame.height - frame.height / 12; y < frame.height; y += 3) {
        for (int x = 0; x < frame.width; x += 5, ++total) {
            const dk::test::RGBA p = frame.at(x, y);
            // Dark and bluish means r below 110, g below 125, b below 135, and blue no less than
            // red. The cloud base (71, 85, 93) passes.
            dark += p.r < 110 && p.g < 125 && p.b < 135 && p.b >= p.r;
        }
    }
    EXPECT_GT(dark, total / 2);

    // A flash whitens the whole frame.
    double plain = 0.0;
    // Adds the red, green and blue values of every fourth pixel in each direction of the plain
    // frame.
    for (int y = 0; y < frame.height; y += 4) {
        for (int x = 0; x < frame.width; x += 4) plain += frame.at(x, y).r + frame.at(x, y).g + frame.at(x, y).b;
    }
    // The next bolt's flash, near its brightest, with the bolt on screen.
    auto* scheduler = _director->getScheduler();
    dk::Sprite* white = scene->getWhiteSprite();
    // Fine updates of 1/256 s, for at most 15 s, until the white sprite shows with an opacity of
    // at least 110.
    for (int i = 0; i < 256 * 15 && !(white->isVisible() && white->getOpacity() >= 110); ++i) {
        scheduler->update(1.0f / 256.0f);
    }
    ASSERT_TRUE(white->isVisible());
    ASSERT_GE(white->getOpacity(), 110);
    renderThroughCamera(scene, scene->getDefaultCamera());
    const dk::test::Frame flash = readFrame();
    EXPECT_TRUE(flash.writePng("storm_flash.png"));
    double lit = 0.0;
    for (int y = 0; y < flash.height; y += 4) {
        for (int x = 0; x < flash.width; x += 4) lit += flash.at(x, y).r + flash.at(x, y).g + flash.at(x, y).b;
    }
    // The sample count is the number of pixels taken times three channels. The flash must raise
    // the average channel value by more than 50.
    const double samples = (frame.height / 4.0) * (frame.width / 4.0) * 3.0;
    EXPECT_GT((lit - plain) / samples, 50.0) << "the flash brightens every part of the screen";
}

}  // namespace
