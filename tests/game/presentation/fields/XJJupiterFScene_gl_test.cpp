// The Jupiter field, seeded, with updates of 0.02 s: the parallax speeds and re-entries, the
// satellite's beep, each field's its own, the sunrise's flares, the basket's engine with and without
// a basket, what a low-end device keeps, and the pause menu over the flares. A match on the field is
// written as jupiter_field.png, its pause as jupiter_pause.png.
#include "game/presentation/fields/XJJupiterFScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/base/AutoreleasePool.h"
#include "engine/core/base/AutoreleasePoolManager.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/scene/Camera.h"
#include "engine/scene/particles/ParticleSystem.h"
#include "engine/scene/sprites/Sprite.h"
#include "game/gui/dialogs/XJAlert.h"
#include "game/gui/dialogs/XJDialog.h"
#include "game/match/control/XJGameController.h"
#include "game/match/effects/XJParticleManager.h"
#include "game/match/effects/XJSoundManager.h"
#include "game/match/world/XJMovBasketStruct.h"
#include "game/presentation/fields/XJLensFlare.h"
#include "tests/game/presentation/fields/FieldSceneTest.h"

namespace {

// Fixture for the Jupiter field. It adds a fixed update step and a helper that picks the scene's
// parallax records by kind.
class JupiterField : public fieldtest::FieldSceneTest {
protected:
    // The step handed straight to scene->update. It is kept apart from the fixture's frame kDt,
    // which drives the scheduler and step().
    static constexpr float kUpdate = 0.02f;

    // Returns pointers into the scene's own records, in the order the scene keeps them, so a test
    // can read a record's factors and move its node. Indexing such as planets[2] relies on that
    // order.
    static std::vector<XJJupiterFScene::prlNode*> ofKind(XJJupiterFScene* scene, int kind) {
        std::vector<XJJupiterFScene::prlNode*> found;
        // The reference matters: taking the address of a copied record would leave a dangling
        // pointer instead of one into the scene.
        for (auto& record : scene->getRecords()) {
            if (record.kind == kind) found.push_back(&record);
        }
        return found;
    }
};

// Worked numbers: the planet with factor 0.5 moves from 400 to 398 in 0.02 s, which is 100 points
// a second, half of 200. The satellite moves 4 points in the same step, which is 200 a second.
TEST_F(JupiterField, NodesScrollAtTheirShareOfTheSpeed) {
    auto* scene = buildScene<XJJupiterFScene>(false);
    ASSERT_NE(scene, nullptr);
    // The field is expected to hold 6 star tiles, 3 planets, 1 satellite and 1 nebula. Later
    // indexing such as planets[2] and front() depends on these counts.
    ASSERT_EQ(ofKind(scene, XJJupiterFScene::kindStars).size(), 6u);
    ASSERT_EQ(ofKind(scene, XJJupiterFScene::kindPlanet).size(), 3u);
    ASSERT_EQ(ofKind(scene, XJJupiterFScene::kindSatellite).size(), 1u);
    ASSERT_EQ(ofKind(scene, XJJupiterFScene::kindNebula).size(), 1u);
    // The planets' table: their factors in order, and the nearest one the whitest.
    const auto planets = ofKind(scene, XJJupiterFScene::kindPlanet);
    EXPECT_FLOAT_EQ(planets[0]->speedFactor, 0.2f);
    EXPECT_FLOAT_EQ(planets[1]->speedFactor, 0.25f);
    EXPECT_FLOAT_EQ(planets[2]->speedFactor, 0.5f);
    // The planet with the largest factor, 0.5, is the one drawn untinted (255, 255, 255).
    EXPECT_EQ(static_cast<dk::Sprite*>(planets[2]->node)->getColor(), dk::Color3B(255, 255, 255));

    dk::Node* planet = planets[2]->node;
    dk::Node* satellite = ofKind(scene, XJJupiterFScene::kindSatellite).front()->node;
    // Both positions lie well inside the screen, so one update only scrolls the nodes and no
    // re-entry moves them elsewhere.
    planet->setPositionX(400.0f);
    satellite->setPositionX(600.0f);
    scene->update(kUpdate);
    EXPECT_FLOAT_EQ(planet->getPositionX(), 398.0f);
    EXPECT_FLOAT_EQ(satellite->getPositionX(), 596.0f);
}

TEST_F(JupiterField, AStarTileThatLeavesJoinsTheEndOfTheStrip) {
    auto* scene = buildScene<XJJupiterFScene>(false);
    ASSERT_NE(scene, nullptr);
    auto tiles = ofKind(scene, XJJupiterFScene::kindStars);
    // Every tile is taken to be as wide as the first one.
    const float w = tiles[0]->node->getContentSize().width;
    for (std::size_t i = 1; i < tiles.size(); ++i) {
        // Neighbouring tiles sit w - 1 apart, so each pair shares one point of overlap.
        EXPECT_FLOAT_EQ(tiles[i]->node->getPositionX() - tiles[i - 1]->node->getPositionX(), w - 1.0f)
            << "overlapping by a point";
    }
    // Scroll until every tile has gone round a few times; each joins the strip's end as it leaves.
    int wraps = 0;
    // The cap of 20000 updates, 400 s of scene time, ends the loop even if the tiles never wrap 15
    // times.
    for (int i = 0; i < 20000 && wraps < 15; ++i) {
        std::vector<float> before;
        for (auto* t : tiles) before.push_back(t->node->getPositionX());
        scene->update(kUpdate);
        for (std::size_t k = 0; k < tiles.size(); ++k) {
            const float x = tiles[k]->node->getPositionX();
            // A tile only moves right when it re-enters. Any tile that did not move right this
            // step has merely scrolled left.
            if (x <= before[k]) continue;
            ++wraps;
            // Worked number: 0.15 × 200 × 0.02 is 0.6 points. The tile's position before the step,
            // less 0.6, must already lie left of -w, so the tile was wholly off screen when it
            // wrapped.
            EXPECT_LT(before[k] - 0.15f * 200.0f * kUpdate, -w) << "left the screen";
            float end = 0.0f;
            // end becomes the rightmost of the other tiles, the current end of the strip.
            for (std::size_t j = 0; j < tiles.size(); ++j) {
                if (j != k) end = std::max(end, tiles[j]->node->getPositionX());
            }
            // The wrapped tile lands at end + w - 1. Example: with end at 1000 and w at 256, it
            // lands at 1255, keeping the one-point overlap.
            EXPECT_NEAR(x, end + w - 1.0f, 1e-3f) << "one point short of the strip's end";
        }
    }
    ASSERT_GE(wraps, 15);
    std::vector<float> xs;
    for (auto* t : tiles) xs.push_back(t->node->getPositionX());
    // Wrapped tiles no longer follow record order, so positions are sorted before neighbours are
    // compared.
    std::sort(xs.begin(), xs.end());
    // Still overlapping everywhere (what drifts is the rounding of many small steps).
    for (std::size_t i = 1; i < xs.size(); ++i) EXPECT_NEAR(xs[i] - xs[i - 1], w - 1.0f, 0.25f);
}

TEST_F(JupiterField, APlanetThatLeavesComesBackFromTheRightAtItsHeight) {
    auto* scene = buildScene<XJJupiterFScene>(false);
    ASSERT_NE(scene, nullptr);
    for (auto* record : ofKind(scene, XJJupiterFScene::kindPlanet)) {
        dk::Node* planet = record->node;
        const float y = planet->getPositionY();
        // The on-screen width, content width times scale X, is the offset the re-entry adds to the
        // new x.
        const float scaled = planet->getContentSize().width * planet->getScaleX();
        for (int round = 0; round < 5; ++round) {
            // This places the planet near the left edge, so the coming update sends it back to the
            // right.
            planet->setPositionX(-planet->getContentSize().width + 0.5f);
            scene->update(kUpdate);
            // r is the new x less the scaled width, divided by the record's start x. It must lie
            // between 1 and 3. Example: with start x 500 and scaled width 100, the planet
            // re-enters between 600 and 1600.
            const float r = (planet->getPositionX() - scaled) / record->startPosition.x;
            EXPECT_GE(r, 1.0f - 1e-4f);
            EXPECT_LE(r, 3.0f + 1e-4f);
            // Re-entry keeps the planet's height unchanged.
            EXPECT_FLOAT_EQ(planet->getPositionY(), y);
        }
    }
}

TEST_F(JupiterField, TheSatelliteBeepsOnAboutOneReEntryInFiveAfterItsDelay) {
    auto* scene = buildScene<XJJupiterFScene>(false);
    ASSERT_NE(scene, nullptr);
    auto* record = ofKind(scene, XJJupiterFScene::kindSatellite).front();
    dk::Node* satellite = record->node;
    const float scaled = satellite->getContentSize().width * satellite->getScaleX();
    auto* scheduler = _director->getScheduler();
    int beeps = 0;
    constexpr int kReEntries = 400;
    for (int i = 0; i < kReEntries; ++i) {
        // One point past the node's own width to the left, so the next update counts as a
        // re-entry.
        satellite->setPositionX(-satellite->getContentSize().width - 1.0f);
        const int before = played("satellite");
        scene->update(kUpdate);
        // The expected delay is 1.5 times the same ratio r as the planets' re-entry. With r
        // between 1 and 3 the delay runs 1.5 to 4.5 s; for example r = 2 gives 3 s.
        const float delay = 1.5f * (satellite->getPositionX() - scaled) / record->startPosition.x;
        float heard = -1.0f;
        // Only the scheduler runs here, for 5 s in kDt steps. The scene is not updated, so the
        // satellite cannot re-enter and schedule another beep meanwhile.
        for (float t = 0.0f; t < 5.0f; t += kDt) {
            scheduler->update(kDt);
            // heard is the time at the end of the first scheduler step in which the satellite
            // sound count rose.
            if (heard < 0.0f && played("satellite") > before) heard = t + kDt;
        }
        if (heard >= 0.0f) {
            ++beeps;
            // A timer starts counting at the scheduler's next update.
            EXPECT_NEAR(heard, delay, 2.0f * kDt + 1e-3f);
            EXPECT_GE(heard, 1.5f - kDt);
            EXPECT_LE(heard, 4.5f + kDt);
        }
    }
    // With 400 re-entries the beeps must number more than 50 and fewer than 120, bounding a rate
    // near one in five, which would be 80.
    EXPECT_GT(beeps, kReEntries / 8);
    EXPECT_LT(beeps, kReEntries * 3 / 10);

    // Re-entries in quick succession: the beep pending from one is replaced by the next.
    const int before = played("satellite");
    // Each re-entry here gets only one 0.02 s scheduler update, far shorter than any delay.
    // Whatever beep is pending is still waiting when the next re-entry comes.
    for (int i = 0; i < 40; ++i) {
        satellite->setPositionX(-satellite->getContentSize().width - 1.0f);
        scene->update(kUpdate);
        scheduler->update(kUpdate);
    }
    for (float t = 0.0f; t < 5.0f; t += kDt) scheduler->update(kDt);
    // After 5 s of draining, only the last re-entry's beep plays.
    EXPECT_EQ(played("satellite") - before, 1);
}

TEST_F(JupiterField, AFieldThatEndsOrGoesCancelsOnlyItsOwnBeep) {
    // A field on its own, its decorations on the scene itself, as a second match's would be.
    auto makeField = [this] {
        // retained keeps the field alive outside any running scene. If create fails the holder is
        // null, and the ASSERTs below stop the test.
        auto field = dk::retained(XJJupiterFScene::create());
        if (field) {
            field->setSoundManager(sounds.get());
            // The field is passed as the parent of its own background, so its decorations hang on
            // the field itself.
            field->buildBackground(field.get());
        }
        return field;
    };
    // Satellite re-entries until one leaves a beep waiting.
    auto waitForBeep = [](XJJupiterFScene* field) {
        // Resets the satellite record directly, without scrolling, until a beep is pending. The
        // 1000-try cap bounds the wait.
        for (int i = 0; i < 1000 && !field->isBeepPending(); ++i) {
            for (auto& record : ofKind(field, XJJupiterFScene::kindSatellite)) field->resetPrlNode(*record);
        }
    };
    // Covers both ways the first field can go, freed outright or ending its match, while the
    // second keeps its beep.
    for (const bool freed : {false, true}) {
        SCOPED_TRACE(freed ? "the first field is freed" : "the first field's match ends");
        auto first = makeField();
        auto second = makeField();
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        waitForBeep(first.get());
        waitForBeep(second.get());
        ASSERT_TRUE(first->isBeepPending());
        ASSERT_TRUE(second->isBeepPending());
        const int before = played("satellite");

        if (freed) {
            // cleanup runs before the holder drops its reference. The current autorelease pool is
            // then cleared, so pending releases happen before the clock advances.
            first->cleanup();
            first = nullptr;
            dk::AutoreleasePoolManager::getInstance()->getCurrentPool()->clear();
        } else {
            // Ending the match clears the first field's pending beep immediately.
            first->endMatch();
            EXPECT_FALSE(first->isBeepPending());
        }
        // Five seconds covers the longest beep delay of 4.5 s.
        step(5.0f);
        EXPECT_EQ(played("satellite") - before, 1) << "the second field's beep, and only it";
        EXPECT_FALSE(second->isBeepPending());
        // first is null only in the freed case; otherwise it still needs its cleanup.
        if (first) {
            first->cleanup();
        }
        // The second field ends and is cleaned up in both cases, so the next loop pass starts with
        // no pending beep.
        second->endMatch();
        second->cleanup();
    }
}

TEST_F(JupiterField, FlaresShowAndFollowTheSunOnlyWhileItRises) {
    auto* scene = buildScene<XJJupiterFScene>(false);
    ASSERT_NE(scene, nullptr);
    XJLensFlare* flare = scene->getLensFlare();
    ASSERT_NE(flare, nullptr);
    // Six flare sprites are expected.
    ASSERT_EQ(flare->getFlares().size(), 6u);
    // The flare node sits on the background at the sun's z-order, while its sprites hang on the
    // overlay layer so they draw above the court.
    EXPECT_EQ(flare->getParent(), background);
    EXPECT_EQ(flare->getLocalZOrder(), XJJupiterFScene::zSun);
    for (dk::Sprite* f : flare->getFlares()) {
        EXPECT_EQ(f->getParent(), overlay);
        EXPECT_FALSE(f->isVisible());
    }
    // Before the entrance ends the sun is still at its start position.
    EXPECT_EQ(flare->getSun()->getPosition(), flare->getSunStart());
    endEntrance();

    const float top = VisibleRect::getRightTop().y;
    int activeFrames = 0, waitingFrames = 0;
    // 70 s of frames. step() drives the fixture and scene->update runs the field's own per-frame
    // work, so both are called.
    for (float t = 0.0f; t < 70.0f; t += kDt) {
        // Records each flare's y before the frame, for the follow formula and for the hidden-flare
        // check.
        const std::vector<float> before = [&] {
            std::vector<float> ys;
            for (dk::Sprite* f : flare->getFlares()) ys.push_back(f->getPositionY());
            return ys;
        }();
        step(kDt);
        scene->update(kDt);
        if (flare->isActive()) {
            ++activeFrames;
            const float sun = flare->getSun()->getPositionY();
            for (std::size_t i = 0; i < before.size(); ++i) {
                ASSERT_TRUE(flare->getFlares()[i]->isVisible());
                // Flare i is expected at (top - sun) + (sun - before[0]) × i × -0.15. Example:
                // with top 768, sun 300 and flare 0 previously at 500, flare 0 sits at 468 and
                // flare 2 at 468 + (-200 × 2 × -0.15) = 528.
                const float expected = (top - sun) + (sun - before[0]) * static_cast<float>(i) * -0.15f;
                EXPECT_NEAR(flare->getFlares()[i]->getPositionY(), expected, 1e-3f);
            }
        } else {
            ++waitingFrames;
            for (std::size_t i = 0; i < before.size(); ++i) {
                ASSERT_FALSE(flare->getFlares()[i]->isVisible());
                // Hidden flares keep exactly the position they had.
                EXPECT_EQ(flare->getFlares()[i]->getPositionY(), before[i]) << "not moved while hidden";
            }
        }
    }
    // The bounds count frames at 64 to the second: more than 1600 active frames and more than 640
    // waiting frames.
    EXPECT_GT(activeFrames, 64 * 25) << "a sunrise of 30 s";
    EXPECT_GT(waitingFrames, 64 * 10) << "a wait of at least 10 s";
}

TEST_F(JupiterField, ALowEndDeviceGetsTwoMeteorsAndNoFlares) {
    auto* scene = buildScene<XJJupiterFScene>(true);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getMeteors().size(), 2u);
    // On a low-end device the flare object still exists with an empty flare list and a sun.
    ASSERT_NE(scene->getLensFlare(), nullptr);
    EXPECT_TRUE(scene->getLensFlare()->getFlares().empty());
    EXPECT_NE(scene->getLensFlare()->getSun(), nullptr) << "the sun still rises";
    // Nothing is asserted after this; the steps and the update only have to run through with no
    // flares.
    endEntrance();
    step(1.0f);
    scene->update(kUpdate);
}

TEST_F(JupiterField, MeteorsStreakFromRightToLeftAndSoundEachPass) {
    auto* scene = buildScene<XJJupiterFScene>(false);
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->getMeteors().size(), 4u);
    endEntrance();
    const float right = VisibleRect::getRight().x;
    for (dk::Sprite* meteor : scene->getMeteors()) {
        // Every meteor starts beyond the visible right edge.
        EXPECT_GT(meteor->getPositionX(), right) << "starts right of the screen";
    }
    // Eight seconds of frames must produce at least four meteor sounds.
    step(8.0f);
    EXPECT_GE(played("meteor"), 4) << "every meteor has passed at least once in 7 s";
}

TEST_F(JupiterField, TheEngineEventsSwitchTheBasketsEngine) {
    // A full local match is started, so the controller builds a basket structure and hands it to
    // the scene.
    auto context = contextFor("jupiter", XJMatchMode::local);
    ASSERT_NE(context, nullptr);
    XJGameController& controller = startMatch(context);
    auto* scene = static_cast<XJJupiterFScene*>(controller.getScene());
    XJMovBasketStruct* structure = controller.getBasketStructure();
    ASSERT_NE(structure, nullptr);
    EXPECT_EQ(scene->getBasketStructure(), structure);
    ASSERT_NE(structure->getEngineFlame(), nullptr);
    auto* dispatcher = _director->getEventDispatcher();
    // The dispatcher's enabled state is saved here and restored at the end, so later tests see it
    // unchanged.
    const bool wasEnabled = dispatcher->isEnabled();
    dispatcher->setEnabled(true);
    // The engine's sound goes through the shared manager: the recorder's, for this test.
    XJSoundManager::setInstance(sounds.get());

    // The on event plays the gas sound once, shows the flame, activates the basket-engine particle
    // system and leaves a gas effect id other than -1.
    dispatcher->dispatchCustom(XJJupiterFScene::kEngineOnEvent);
    EXPECT_EQ(played("gas"), 1);
    EXPECT_TRUE(structure->getEngineFlame()->isVisible());
    auto* exhaust = XJParticleManager::getInstance()->getParticleSystem(XJParticleManager::kBasketEngine);
    ASSERT_NE(exhaust, nullptr);
    EXPECT_TRUE(exhaust->isActive());
    EXPECT_NE(XJSoundManager::getInstance()->getGasEffectId(), -1) << "the gas loop runs";

    // The off event hides the flame, stops the exhaust, resets the gas id to -1 and records
    // exactly one stopEffect.
    dispatcher->dispatchCustom(XJJupiterFScene::kEngineOffEvent);
    EXPECT_FALSE(structure->getEngineFlame()->isVisible());
    EXPECT_FALSE(exhaust->isActive());
    EXPECT_EQ(XJSoundManager::getInstance()->getGasEffectId(), -1);
    EXPECT_EQ(recorder->callsOf("stopEffect").size(), 1u);
    // The shared instance is cleared so the recorder's manager does not outlive this test.
    XJSoundManager::setInstance(nullptr);
    dispatcher->setEnabled(wasEnabled);
}

TEST_F(JupiterField, TheEngineEventsFindNothingToSwitchWithoutABasket) {
    auto* scene = buildScene<XJJupiterFScene>(false);
    ASSERT_NE(scene, nullptr);
    // Built without a match, the scene has no basket structure for the events to act on.
    ASSERT_EQ(scene->getBasketStructure(), nullptr);
    auto* dispatcher = _director->getEventDispatcher();
    const bool wasEnabled = dispatcher->isEnabled();
    dispatcher->setEnabled(true);
    XJSoundManager::setInstance(sounds.get());  // where the engine's sound would go
    dispatcher->dispatchCustom(XJJupiterFScene::kEngineOnEvent);
    EXPECT_EQ(played("gas"), 0);
    EXPECT_EQ(sounds->getGasEffectId(), -1);
    dispatcher->dispatchCustom(XJJupiterFScene::kEngineOffEvent);
    XJSoundManager::setInstance(nullptr);
    dispatcher->setEnabled(wasEnabled);
    // The off event, with no loop running, must not record any stopEffect call.
    EXPECT_TRUE(recorder->callsOf("stopEffect").empty());
}

TEST_F(JupiterField, ThePauseMenuCoversTheSunrisesFlares) {
    auto context = contextFor("jupiter", XJMatchMode::local);
    ASSERT_NE(context, nullptr);
    // A 300 s limit keeps the match from ending during the waits of up to 120 s.
    context->model.field.maxTime = 300;
    XJGameController& controller = startMatch(context);
    auto* scene = static_cast<XJJupiterFScene*>(controller.getScene());
    XJLensFlare* flare = scene->getLensFlare();
    ASSERT_NE(flare, nullptr);
    ASSERT_FALSE(flare->getFlares().empty());
    // Well inside where the menu's box stands (the middle four fifths of the screen).
    const dk::Rect visible = VisibleRect::getRect();
    // The probed area is the middle three fifths of the screen. Example: a 1280 × 720 screen at
    // origin 0 gives x 256 to 1024 and y 144 to 576.
    const dk::Rect inside(visible.origin.x + 0.2f * visible.size.width, visible.origin.y + 0.2f * visible.size.height,
                          0.6f * visible.size.width, 0.6f * visible.size.height);
    auto flaresInside = [&] {
        int count = 0;
        for (dk::Sprite* f : flare->getFlares()) {
            // A flare's position is converted through its parent to world space before the
            // containment test.
            count += f->isVisible() && inside.containsPoint(f->getParent()->convertNodeToWorld(f->getPosition()));
        }
        return count;
    };
    float t = 0.0f;
    // Steps until the flares are active with at least two of them visible inside the area, for at
    // most 120 s.
    for (; t < 120.0f && !(flare->isActive() && flaresInside() >= 2); t += kDt) step(kDt);
    ASSERT_LT(t, 120.0f) << "the sun rises with its flares over the middle of the screen";

    // Pixels of that area the overlay layer (the flares and the passing nebula) changes, and the
    // frame with it.
    auto overlayChanges = [&](dk::test::Frame& drawn) {
        // The frame is rendered with the overlay shown and again with it hidden. Pixels that
        // differ are what the overlay contributes.
        renderThroughCamera(scene, scene->getDefaultCamera());
        drawn = readFrame();
        controller.getOverlayLayer()->setVisible(false);
        renderThroughCamera(scene, scene->getDefaultCamera());
        const dk::test::Frame without = readFrame();
        controller.getOverlayLayer()->setVisible(true);
        // One pixel per point, so point offsets from the visible origin index the frame directly.
        EXPECT_EQ(drawn.width, static_cast<int>(visible.size.width)) << "a pixel a point";
        int changed = 0;
        // Every second point in each direction is sampled. A sample counts when the two frames are
        // not near within 8.
        for (float y = inside.getMinY(); y < inside.getMaxY(); y += 2.0f) {
            for (float x = inside.getMinX(); x < inside.getMaxX(); x += 2.0f) {
                const int px = static_cast<int>(x - visible.origin.x), py = static_cast<int>(y - visible.origin.y);
                changed += !dk::test::near(drawn.at(px, py), without.at(px, py), 8);
            }
        }
        return changed;
    };
    dk::test::Frame playing;
    // More than 200 sampled pixels must change while the match runs.
    EXPECT_GT(overlayChanges(playing), 200) << "the flares show there while the match runs";

    controller.showPauseMenu();
    auto* menu = dynamic_cast<XJAlert*>(XJDialog::getTopDialog());
    ASSERT_NE(menu, nullptr);
    // Half a second lets the menu finish its entrance animation.
    step(0.5f);  // its entrance
    ASSERT_GE(flaresInside(), 1) << "still there, frozen";
    const dk::Node* box = menu->getBox();
    // The box's corners, from its local origin to its content size, are taken in world space and
    // must enclose the probed area.
    const dk::Vec2 boxLow = box->convertNodeToWorld(dk::Vec2::ZERO);
    const dk::Vec2 boxHigh =
        box->convertNodeToWorld(dk::Vec2(box->getContentSize().width, box->getContentSize().height));
    ASSERT_TRUE(boxLow.x <= inside.getMinX() && boxLow.y <= inside.getMinY() && boxHigh.x >= inside.getMaxX() &&
                boxHigh.y >= inside.getMaxY())
        << "the box covers the probed area";
    dk::test::Frame paused;
    // Zero changed pixels means the box draws over every overlay sprite in that area.
    EXPECT_EQ(overlayChanges(paused), 0) << "nothing of the overlay shows on the menu's box";
    EXPECT_TRUE(paused.writePng("jupiter_pause.png"));
    // The menu is closed so the dialog does not stay on top.
    menu->close(false, -1);
}

TEST_F(JupiterField, AMatchInSpaceIsDrawn) {
    auto context = contextFor("jupiter", XJMatchMode::local);
    ASSERT_NE(context, nullptr);
    context->model.field.maxTime = 300;
    XJGameController& controller = startMatch(context);
    auto* scene = static_cast<XJJupiterFScene*>(controller.getScene());
    // Until the sun is up with its flares and a meteor is crossing.
    float t = 0.0f;
    // Steps until the flares are active, the sun is above y 250 and a meteor lies between x 300
    // and 1200, for at most 120 s.
    for (; t < 120.0f; t += kDt) {
        step(kDt);
        const float sunY = scene->getLensFlare()->getSun()->getPositionY();
        bool meteorOnScreen = false;
        for (dk::Sprite* m : scene->getMeteors()) {
            meteorOnScreen |= m->getPositionX() > 300.0f && m->getPositionX() < 1200.0f;
        }
        if (scene->getLensFlare()->isActive() && sunY > 250.0f && meteorOnScreen) break;
    }
    ASSERT_LT(t, 120.0f);
    renderThroughCamera(scene, scene->getDefaultCamera());
    const dk::test::Frame frame = readFrame();
    ASSERT_FALSE(frame.empty());
    EXPECT_TRUE(frame.writePng("jupiter_field.png"));
}

}  // namespace
