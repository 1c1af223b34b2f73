// The street field, seeded and stepped at a fixed frame: the windows' toggles, the vapour's puffs
// and their sound, the neons' flickers, the fans' speeds, and what a low-end device keeps. A match
// on the field is written as street_field.png.
#include "game/presentation/fields/XJStreetFScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/scene/Camera.h"
#include "engine/scene/particles/ParticleSystemQuad.h"
#include "engine/scene/sprites/Sprite.h"
#include "game/match/control/XJGameController.h"
#include "game/match/effects/XJParticleManager.h"
#include "game/presentation/fields/XJFan.h"
#include "tests/game/presentation/fields/FieldSceneTest.h"

namespace {

using StreetField = fieldtest::FieldSceneTest;

// Checks the state straight after building, before the entrance ends, so every window is still
// dark and every emitter still stopped.
TEST_F(StreetField, TheFieldIsBuiltAsTheCourtsPictureWants) {
    // The flag is false here and true in the low-end test, which expects fewer fans and emitters.
    auto* scene = buildScene<XJStreetFScene>(false);
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->getWindows().size(), 8u);
    for (dk::Sprite* window : scene->getWindows()) {
        EXPECT_FALSE(window->isVisible()) << "windows start dark";
        EXPECT_EQ(window->getLocalZOrder(), XJStreetFScene::zWindows);
    }
    ASSERT_NE(scene->getNeonA(), nullptr);
    EXPECT_EQ(scene->getNeonA()->getPosition(), dk::Vec2(778.0f, 437.0f));
    EXPECT_EQ(scene->getNeonB()->getPosition(), dk::Vec2(699.0f, 637.0f));
    ASSERT_EQ(scene->getFans().size(), 2u);
    for (XJFan* fan : scene->getFans()) {
        EXPECT_GE(fan->getTurnTime(), 0.3f);
        EXPECT_LE(fan->getTurnTime(), 1.0f);
        EXPECT_EQ(fan->getLocalZOrder(), XJStreetFScene::zFans);
    }
    int fence = 0;
    // The comparison adds 1 for each background child on the fence's z order and 0 otherwise, so
    // other background children do not count.
    for (dk::Node* child : background->getChildren()) fence += child->getLocalZOrder() == XJStreetFScene::zFence;
    EXPECT_EQ(fence, 5);
    EXPECT_EQ(foreground->getChildCount(), 2u) << "hoop and half backboard";
    ASSERT_EQ(scene->getVapors().size(), 3u);
    for (const auto& vapor : scene->getVapors()) {
        EXPECT_FALSE(vapor->isActive()) << "started stopped";
        EXPECT_EQ(vapor->getParent(), particles);
        EXPECT_GE(vapor->getDuration(), 3.0f);
        EXPECT_LE(vapor->getDuration(), 5.0f);
    }
}

TEST_F(StreetField, ALowEndDeviceGetsOneFanAndTwoThinnerEmitters) {
    // An emitter loaded from the same file as the scene's vapour, kept as the reference for the
    // low-end thinning.
    auto full = dk::retained(XJParticleManager::getInstance()->createParticleSystem(XJStreetFScene::kVaporFile));
    ASSERT_NE(full, nullptr);
    auto* scene = buildScene<XJStreetFScene>(true);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getFans().size(), 1u);
    ASSERT_EQ(scene->getVapors().size(), 2u);
    for (const auto& vapor : scene->getVapors()) {
        // The cast truncates the scaled count: for example, 55 full particles give 16.5, which the
        // cast turns into 16.
        EXPECT_EQ(vapor->getTotalParticles(), static_cast<std::int32_t>(0.3f * full->getTotalParticles()));
    }
    // The two low-end emitters sit at the same height, one at each side.
    EXPECT_EQ(scene->getVapors()[0]->getPosition(), dk::Vec2(170.0f, 15.0f));
    EXPECT_EQ(scene->getVapors()[1]->getPosition(), dk::Vec2(770.0f, 15.0f));
}

TEST_F(StreetField, AWindowTogglesEveryFiveToFifteenSecondsLightingFirst) {
    auto* scene = buildScene<XJStreetFScene>(false);
    ASSERT_NE(scene, nullptr);
    endEntrance();
    std::vector<std::vector<float>> toggles(scene->getWindows().size());
    std::vector<bool> lit(scene->getWindows().size(), false);
    // The time is advanced inside the loop, so a toggle is stamped with the end of the frame where
    // it is first seen.
    for (float t = 0.0f; t < 80.0f;) {
        step(kDt);
        t += kDt;
        for (std::size_t w = 0; w < lit.size(); ++w) {
            // Each window's visibility is compared with the last state seen, so one change of
            // state is counted once, not once per frame.
            if (scene->getWindows()[w]->isVisible() != lit[w]) {
                lit[w] = !lit[w];
                if (toggles[w].empty()) {
                    EXPECT_TRUE(lit[w]) << "the first toggle lights window " << w;
                }
                toggles[w].push_back(t);
            }
        }
    }
    for (std::size_t w = 0; w < toggles.size(); ++w) {
        SCOPED_TRACE(w);
        // At most 15 s between toggles over 80 s gives at least 5 toggles.
        ASSERT_GE(toggles[w].size(), 5u);
        // Starting from 0 measures the first toggle from the end of the entrance.
        float previous = 0.0f;
        for (float at : toggles[w]) {
            // Each bound is widened by one frame, because a toggle is only seen at the end of the
            // frame it falls in.
            EXPECT_GE(at - previous, 5.0f - kDt);
            EXPECT_LE(at - previous, 15.0f + kDt);
            previous = at;
        }
    }
}

TEST_F(StreetField, VapourPuffsComeAfterWaitsThatFollowThePuffsLength) {
    auto* scene = buildScene<XJStreetFScene>(false);
    ASSERT_NE(scene, nullptr);
    endEntrance();
    const auto& vapors = scene->getVapors();
    std::vector<std::vector<float>> puffs(vapors.size());
    std::vector<bool> active(vapors.size(), false);
    std::vector<float> elapsed(vapors.size(), 0.0f);
    int total = 0;
    for (float t = 0.0f; t < 150.0f;) {
        // The count is read before the step, so the difference after the step is the sounds of
        // that frame only.
        const int soundsBefore = played("waterSpray");
        step(kDt);
        t += kDt;
        int now = 0;
        for (std::size_t v = 0; v < vapors.size(); ++v) {
            // A puff starts either when a stopped emitter becomes active, or when its elapsed time
            // drops because it restarted while still running.
            const bool restarted = (vapors[v]->isActive() && !active[v]) || vapors[v]->getElapsed() < elapsed[v];
            if (restarted) {
                puffs[v].push_back(t);
                ++now;
            }
            // Both the active flag and the elapsed time are kept for every emitter each frame,
            // since either can show the next restart.
            active[v] = vapors[v]->isActive();
            elapsed[v] = vapors[v]->getElapsed();
        }
        EXPECT_EQ(played("waterSpray") - soundsBefore, now) << "one spray sound per puff, as it starts";
        total += now;
    }
    // The sounds counted over the whole run must equal the puffs counted, so no spray sound plays
    // without a puff.
    EXPECT_EQ(played("waterSpray"), total);
    for (std::size_t v = 0; v < vapors.size(); ++v) {
        SCOPED_TRACE(v);
        ASSERT_GE(puffs[v].size(), 3u);
        // The first puff lands between 5 s and 17 s after the entrance.
        EXPECT_GE(puffs[v][0], 5.0f - kDt);
        EXPECT_LE(puffs[v][0], 17.0f + kDt);
        // The puff's whole length is its emission time plus the longest particle life. For
        // example, a duration of 4, life of 2 and variance of 1 give d = 7, so a wait must lie
        // between 7 s and floor(20.5) = 20 s.
        const float d = vapors[v]->getDuration() + vapors[v]->getLife() + vapors[v]->getLifeVar();
        for (std::size_t i = 1; i < puffs[v].size(); ++i) {
            const float wait = puffs[v][i] - puffs[v][i - 1];
            EXPECT_GE(wait, std::floor(d) - kDt) << "puff " << i;
            EXPECT_LE(wait, std::floor(1.5f * d + 10.0f) + kDt) << "puff " << i;
        }
    }
}

TEST_F(StreetField, NeonsDipTwiceTheSecondTimeToBlackAboutHalfTheTime) {
    auto* scene = buildScene<XJStreetFScene>(false);
    ASSERT_NE(scene, nullptr);
    endEntrance();
    dk::Sprite* neon = scene->getNeonA();
    // Fine frames, so every fade of 0.01 s or more is seen near its end.
    constexpr float dt = 1.0f / 2048.0f;
    auto* scheduler = _director->getScheduler();
    int cycles = 0, darkSeconds = 0;
    // One flicker: the lowest opacity of the first dip, and of the second.
    int firstLow = 255, secondLow = 255, dips = 0;
    int last = 255;
    bool falling = false;
    float atFull = 0.0f;
    // The scheduler is driven directly at the fine step, not through the test's usual step.
    for (float t = 0.0f; t < 90.0f; t += dt) {
        scheduler->update(dt);
        const int now = neon->getOpacity();
        // A dip is counted only on the first fall after a rise or a flat stretch, so a fade spread
        // over many frames counts once.
        if (now < last) {
            if (!falling) ++dips;
            falling = true;
        } else if (now > last) {
            falling = false;
        }
        if (dips == 1) firstLow = std::min(firstLow, now);
        if (dips == 2) secondLow = std::min(secondLow, now);
        // The time at full light builds up only while opacity stays at 255 and drops to zero on
        // any other value.
        atFull = now == 255 ? atFull + dt : 0.0f;
        // A flicker ends with the wait before the next (at least 0.2 s at full light).
        if (dips > 0 && atFull > 0.15f) {
            ++cycles;
            // Two dips; only one when the first went to full light (o = 255): then the one seen
            // is the second, to black.
            ASSERT_LE(dips, 2) << "cycle " << cycles;
            // With two dips, the second dip decides whether the flicker went dark.
            const int lastLow = dips == 2 ? secondLow : firstLow;
            if (dips == 2) {
                // When there are two dips, the first must stay at half light or above, so it
                // cannot pass for the dark dip.
                EXPECT_GE(firstLow, 128) << "cycle " << cycles;
            } else {
                EXPECT_LT(lastLow, 40) << "cycle " << cycles;
            }
            // A flicker that bottoms below 40 counts as dark. Any other flicker must bottom at 128
            // or above, so no cycle ends between the two levels.
            if (lastLow < 40) {
                ++darkSeconds;
            } else {
                EXPECT_GE(lastLow, 128) << "cycle " << cycles;
            }
            firstLow = secondLow = 255;
            dips = 0;
        }
        last = now;
    }
    // Over 90 s there must be more than 40 flickers. Dark ones must be strictly between a quarter
    // and three quarters of them.
    ASSERT_GT(cycles, 40);
    EXPECT_GT(darkSeconds, cycles / 4);
    EXPECT_LT(darkSeconds, 3 * cycles / 4);
}

TEST_F(StreetField, AFanTurnsOnceEveryTurnTime) {
    // The fans are built directly rather than by the scene, so each one's turn time is known
    // exactly.
    auto slow = dk::retained(XJFan::create());
    auto quick = dk::retained(XJFan::create());
    ASSERT_TRUE(slow->initFan(dk::Vec2(100.0f, 600.0f), 1.0f));
    ASSERT_TRUE(quick->initFan(dk::Vec2(250.0f, 600.0f), 0.3f));
    EXPECT_EQ(slow->getPosition(), dk::Vec2(100.0f, 600.0f));
    // Back plate and blade sit behind the unit's body.
    dk::Node* body = slow->getBlade()->getParent();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->getParent(), slow.get());
    // A negative z order draws the blade before its parent body.
    EXPECT_LT(slow->getBlade()->getLocalZOrder(), 0);
    for (XJFan* fan : {slow.get(), quick.get()}) {
        // The fans are entered by hand, because they are not attached to a running scene.
        fan->onEnter();
        fan->startFan();
    }
    // The rotation is sampled over a half second that starts a quarter second in.
    step(0.25f);
    const float slowFrom = slow->getBlade()->getRotation();
    const float quickFrom = quick->getBlade()->getRotation();
    step(0.5f);
    // Degrees per second, unwrapped from the turns the quick blade completed.
    const float slowRate = (slow->getBlade()->getRotation() - slowFrom) / 0.5f;
    float quickTurned = quick->getBlade()->getRotation() - quickFrom;
    while (quickTurned < 0.5f * 360.0f) quickTurned += 360.0f;
    const float quickRate = quickTurned / 0.5f;
    EXPECT_NEAR(slowRate, 360.0f, 1.0f);
    // One turn per turn time gives 360 / 0.3 = 1200 degrees a second for the quick fan, and 360
    // for the slow one.
    EXPECT_NEAR(quickRate, 1200.0f, 4.0f);
    EXPECT_NEAR(quickRate / slowRate, 1.0f / 0.3f, 0.05f) << "about three times faster";
    for (XJFan* fan : {slow.get(), quick.get()}) {
        // Cleanup and exit undo the manual enter, pairing with it.
        fan->cleanup();
        fan->onExit();
    }
}

TEST_F(StreetField, AMatchOnTheStreetCourtIsDrawn) {
    auto context = contextFor("street", XJMatchMode::local);
    ASSERT_NE(context, nullptr);
    context->model.field.maxTime = 300;
    XJGameController& controller = startMatch(context);
    auto* scene = static_cast<XJStreetFScene*>(controller.getScene());
    // Some windows lit and a puff of vapour on its way.
    float t = 0.0f;
    auto lit = [&] {
        int n = 0;
        for (dk::Sprite* w : scene->getWindows()) n += w->isVisible();
        return n;
    };
    // Steps until at least three windows are lit, a vapour has run more than 1.5 s, and the neon
    // is at full light, so the picture shows all three effects.
    for (; t < 120.0f; t += kDt) {
        step(kDt);
        bool puffing = false;
        for (const auto& vapor : scene->getVapors()) puffing |= vapor->isActive() && vapor->getElapsed() > 1.5f;
        if (lit() >= 3 && puffing && scene->getNeonA()->getOpacity() == 255) break;
    }
    // Reaching 120 s means that moment never came, and nothing is drawn.
    ASSERT_LT(t, 120.0f);
    // The frame is drawn through the scene's default camera before it is read back and written as
    // the PNG.
    renderThroughCamera(scene, scene->getDefaultCamera());
    const dk::test::Frame frame = readFrame();
    ASSERT_FALSE(frame.empty());
    EXPECT_TRUE(frame.writePng("street_field.png"));
}

}  // namespace
