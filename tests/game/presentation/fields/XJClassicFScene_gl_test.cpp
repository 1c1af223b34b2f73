// The classic field, seeded and stepped at a fixed frame: what a low-end device keeps, the cars'
// shuttle and sound, the clouds' passes, the tram's waits and sound, the kites after the match
// stops. A match on the field is written as classic_field.png.
#include "game/presentation/fields/XJClassicFScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "engine/scene/Camera.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/particles/ParticleSystem.h"
#include "engine/scene/sprites/Sprite.h"
#include "game/match/control/XJGameController.h"
#include "game/match/effects/XJParticleManager.h"
#include "game/match/world/XJMovBasketStruct.h"
#include "game/presentation/fields/XJFlocking.h"
#include "game/presentation/fields/XJKite.h"
#include "tests/game/presentation/fields/FieldSceneTest.h"

namespace {

using ClassicField = fieldtest::FieldSceneTest;

// The string's band reaches from one end to the other, give or take its radius.
void expectStringBetween(const dk::DrawNode* string, dk::Vec2 a, dk::Vec2 b) {
    ASSERT_GT(string->getTriangleCount(), 0);
    // Both bounds start far outside any screen coordinate, so the first point read sets them;
    // after the loop they hold the band's bounding box.
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (int i = 0; i < string->getTriangleCount(); ++i) {
        // Each triangle entry's `vertices` point widens the box, so the check works on the drawn
        // geometry rather than on the ends passed in.
        const auto& v = string->getTriangleVertices()[i].vertices;
        minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
    }
    // The round ends reach out a little further than the radius.
    const float r = 1.5f * XJKite::kStringRadius;
    // Taking min and max of the two ends per axis makes the check the same whichever end is passed
    // as a and which as b.
    EXPECT_NEAR(minX, std::min(a.x, b.x), r);
    EXPECT_NEAR(maxX, std::max(a.x, b.x), r);
    EXPECT_NEAR(minY, std::min(a.y, b.y), r);
    EXPECT_NEAR(maxY, std::max(a.y, b.y), r);
}

// With buildScene given true, the scene must hold only the city layers: sky, two cars, buildings,
// tram, backdrop and basket, and none of the clouds, flocks, kites or petals.
TEST_F(ClassicField, ALowEndDeviceKeepsOnlyTheCity) {
    auto* scene = buildScene<XJClassicFScene>(true);
    ASSERT_NE(scene, nullptr);
    // The test holds the structure through dk::retained, so it stays valid for the later check
    // that the scene parented it under background.
    auto structure = dk::retained(XJMovBasketStruct::create());
    scene->addBasketStructure(structure.get(), background);
    // The entrance is run to its end before counting, so the child list checked is the one left
    // after the entrance.
    endEntrance();

    // Children are tallied by local z order; operator[] reads a missing depth as 0, so a depth
    // with no child fails its EXPECT_EQ instead of throwing.
    std::map<int, int> byDepth;
    for (dk::Node* child : background->getChildren()) ++byDepth[child->getLocalZOrder()];
    // Only the total over both car depths is checked; how the two cars split between the depths is
    // left free.
    int cars = byDepth[XJClassicFScene::zCarsRight] + byDepth[XJClassicFScene::zCarsLeft];
    EXPECT_EQ(cars, 2);
    EXPECT_EQ(byDepth[XJClassicFScene::zSky], 1);
    // The sky must be a plain colour layer and the first child in background's list.
    EXPECT_NE(dynamic_cast<dk::LayerColor*>(background->getChildren().front()), nullptr);
    EXPECT_EQ(byDepth[XJClassicFScene::zBuildings], 1);
    EXPECT_EQ(byDepth[XJClassicFScene::zTram], 1);
    EXPECT_EQ(byDepth[XJClassicFScene::zBackdrop], 1);
    EXPECT_EQ(byDepth[XJClassicFScene::zBasket], 1);
    // The single counts above add up to seven, so this total also rules out any extra child at
    // some other depth.
    EXPECT_EQ(background->getChildCount(), 7u) << "sky, two cars, buildings, tram, backdrop, basket";
    EXPECT_EQ(structure->getParent(), background);
    EXPECT_TRUE(scene->getClouds().empty());
    EXPECT_TRUE(scene->getFlocks().empty());
    EXPECT_TRUE(scene->getKites().empty());
    EXPECT_EQ(particles->getChildCount(), 0u) << "no spring petals";
    // The spring system need not exist on a low-end device; if the manager has one, it must not
    // hang under the particles layer.
    if (auto* spring = XJParticleManager::getInstance()->getParticleSystem(XJClassicFScene::kSpringName)) {
        EXPECT_NE(spring->getParent(), particles);
    }
}

TEST_F(ClassicField, AFullDeviceGetsEveryDecoration) {
    auto* scene = buildScene<XJClassicFScene>(false);
    ASSERT_NE(scene, nullptr);
    // With buildScene given false, three clouds are built; the car count is only bounded, so any
    // count from 5 to 10 passes.
    EXPECT_EQ(scene->getClouds().size(), 3u);
    EXPECT_GE(scene->getCars().size(), 5u);
    EXPECT_LE(scene->getCars().size(), 10u);
    ASSERT_EQ(scene->getFlocks().size(), 2u);
    for (XJFlocking* flock : scene->getFlocks()) {
        EXPECT_GE(flock->getBirds().size(), 15u);
        EXPECT_LE(flock->getBirds().size(), 30u);
        // Each flock must sit at one of the two flock depths; which flock takes which depth is not
        // checked.
        EXPECT_TRUE(flock->getLocalZOrder() == XJClassicFScene::zFlockBehind ||
                    flock->getLocalZOrder() == XJClassicFScene::zFlockFront);
    }
    ASSERT_EQ(scene->getKites().size(), 4u);
    // The kites' table, at the visible origin (0, 0) here.
    const float h = VisibleRect::getRect().size.height;
    // The table gives fixed x values and y values as fractions of the visible height; for example,
    // with h = 768 the first kite is expected at (755, 537.6).
    const dk::Vec2 at[4] = {{755.0f, 0.7f * h}, {782.0f, 0.55f * h}, {918.0f, 0.8f * h}, {480.0f, 0.87f * h}};
    const float scale[4] = {0.7f, 0.5f, 0.35f, 0.4f};
    for (int i = 0; i < 4; ++i) {
        // Positions are compared exactly, so each kite's sprite must still stand on its table
        // point right after the build.
        EXPECT_EQ(scene->getKites()[i]->getKiteSprite()->getPosition(), at[i]);
        EXPECT_FLOAT_EQ(scene->getKites()[i]->getKiteSprite()->getScale(), scale[i]);
        EXPECT_EQ(scene->getKites()[i]->getLocalZOrder(), XJClassicFScene::zKites);
    }
    auto* spring = XJParticleManager::getInstance()->getParticleSystem(XJClassicFScene::kSpringName);
    ASSERT_NE(spring, nullptr);
    // On a full device the spring system is attached to the particles layer while the scene is
    // being built.
    EXPECT_EQ(spring->getParent(), particles);
    endEntrance();
    // Once the entrance is over, the petals must be both shown and emitting.
    EXPECT_TRUE(spring->isVisible());
    EXPECT_TRUE(spring->isActive());
}

TEST_F(ClassicField, ACarFromTheLeftDrivesRightThenTurnsRound) {
    auto* scene = buildScene<XJClassicFScene>(false);
    ASSERT_NE(scene, nullptr);
    // A car drawn flipped on x is the one that starts from the left.
    auto it = std::find_if(scene->getCars().begin(), scene->getCars().end(),
                           [](dk::Sprite* car) { return car->isFlippedX(); });
    // Whether such a car exists depends on the seeded random start; the message names that
    // dependency.
    ASSERT_NE(it, scene->getCars().end()) << "the seed gives a car from the left";
    dk::Sprite* car = *it;
    EXPECT_LT(car->getPositionX(), 0.0f);
    EXPECT_EQ(car->getLocalZOrder(), XJClassicFScene::zCarsRight);
    // This is the x the car stands at when it is just past the right edge; for example, with the
    // right edge at 1024 and a car 120 wide, right is 1084.
    const float right = VisibleRect::getRight().x + 0.5f * car->getContentSize().width;
    endEntrance();

    float lastX = car->getPositionX();
    float t = 0.0f;
    // Stepping stops when the car unflips or after 10 s, and x must never drop while it is still
    // heading right.
    while (car->isFlippedX() && t < 10.0f) {
        step(kDt);
        t += kDt;
        EXPECT_GE(car->getPositionX(), lastX) << "drives right";
        lastX = car->getPositionX();
    }
    ASSERT_FALSE(car->isFlippedX()) << "turned round within one pass";
    // The turn happens exactly on the precomputed far point, not somewhere near it.
    EXPECT_FLOAT_EQ(car->getPositionX(), right);
    // After the turn the car moves to the other car depth.
    EXPECT_EQ(car->getLocalZOrder(), XJClassicFScene::zCarsLeft);
    // Stepping four more seconds must take the car left of its turning point.
    step(3.0f + 1.0f);
    EXPECT_LT(car->getPositionX(), right) << "drives left";
}

TEST_F(ClassicField, EachCloudPassTakesTheCloudsOwnDuration) {
    auto* scene = buildScene<XJClassicFScene>(false);
    ASSERT_NE(scene, nullptr);
    endEntrance();
    ASSERT_EQ(scene->getCloudDurations().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const float duration = static_cast<float>(scene->getCloudDurations()[i]);
        // Each cloud draws its own pass duration, which must lie between 25 and 35 s.
        EXPECT_GE(duration, 25.0f);
        EXPECT_LE(duration, 35.0f);
    }
    // Pass boundaries: the frame a cloud starts moving and the frame it jumps back to the left.
    struct Track {
        // starts begins with 0 because every cloud is already moving when the entrance ends; jumps
        // holds the time of each jump back and distances the x covered since the previous jump.
        std::vector<float> starts{0.0f}, jumps;
        std::vector<float> distances;
        float from = 0.0f, lastX = 0.0f;
        bool moving = true;
    };
    std::vector<Track> tracks(3);
    for (std::size_t i = 0; i < 3; ++i) {
        tracks[i].from = tracks[i].lastX = scene->getClouds()[i]->getPositionX();
    }
    float t = 0.0f;
    // This runs for 118 s of frames, and the later ASSERT requires at least three jumps per cloud
    // within it.
    while (t < 3.0f * 39.0f + 1.0f) {
        step(kDt);
        t += kDt;
        for (std::size_t i = 0; i < 3; ++i) {
            Track& track = tracks[i];
            const float x = scene->getClouds()[i]->getPositionX();
            // Any drop in x is taken as the jump back; the pass's distance runs from where it
            // started to the last x before the drop.
            if (x < track.lastX) {  // jumped back
                track.jumps.push_back(t);
                track.distances.push_back(track.lastX - track.from);
                track.from = x;
                track.moving = false;
            } else if (!track.moving && x > track.lastX) {
                // The move happened during the step just taken, so the start is dated to the frame
                // before t.
                track.starts.push_back(t - kDt);
                track.moving = true;
            }
            track.lastX = x;
        }
    }
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Track& track = tracks[i];
        const float duration = static_cast<float>(scene->getCloudDurations()[i]);
        ASSERT_GE(track.jumps.size(), 3u);
        for (std::size_t pass = 0; pass < 3; ++pass) {
            // Each pass, from its start to its jump back, must last the cloud's own duration
            // within two frames.
            EXPECT_NEAR(track.jumps[pass] - track.starts[pass], duration, 2.0f * kDt) << "pass " << pass;
        }
        // The first pass begins where the cloud stands on screen, so it covers less ground than a
        // full pass from the left.
        EXPECT_LT(track.distances[0], track.distances[1]) << "the first pass starts on screen";
        // Later passes run the same full course, so their lengths agree within 3 units.
        EXPECT_NEAR(track.distances[1], track.distances[2], 3.0f);
    }
}

TEST_F(ClassicField, TheTramWaitsBeforeEveryPassAndRingsAtItsStart) {
    auto* scene = buildScene<XJClassicFScene>(false);
    ASSERT_NE(scene, nullptr);
    dk::Node* tram = scene->getTram();
    const dk::Vec2 home = tram->getPosition();
    // The tram's home position is further left than its own width, so it starts out of view.
    EXPECT_LT(home.x, -tram->getContentSize().width) << "waits left of the screen";
    endEntrance();

    std::vector<float> rings;
    std::vector<float> passEnds;
    std::vector<float> stops;  // where the tram stood still during a pass
    float t = 0.0f, lastX = home.x, lastMove = 0.0f;
    float standing = 0.0f;
    // A ring is seen as the recorder's "tram" count rising across a single step; the loop ends
    // after four rings or 200 s.
    while (rings.size() < 4 && t < 200.0f) {
        const int before = played("tram");
        step(kDt);
        t += kDt;
        if (played("tram") > before) {
            // Every ring after the first ends the previous pass; that pass's end is taken as the
            // last frame on which the tram moved.
            if (!rings.empty()) passEnds.push_back(lastMove);
            rings.push_back(t);
        }
        const float x = tram->getPositionX();
        if (x != lastX) {
            // A halt counts as a stop within a pass only if it lasted at least 0.9 s and the tram
            // had already moved since the latest ring; this leaves out the wait before a pass.
            if (standing >= 0.9f && !rings.empty() && rings.back() < lastMove) stops.push_back(lastX);
            lastMove = t;
            standing = 0.0f;
        } else {
            standing += kDt;
        }
        lastX = x;
    }
    ASSERT_EQ(rings.size(), 4u);
    // The first ring comes between 10 and 20 s after the entrance, give or take a frame.
    EXPECT_GE(rings[0], 10.0f - kDt);
    EXPECT_LE(rings[0], 20.0f + kDt);
    for (std::size_t i = 0; i < passEnds.size(); ++i) {
        SCOPED_TRACE(i);
        // The wait from the end of one pass to the next ring must also lie between 10 and 20 s.
        const float wait = rings[i + 1] - passEnds[i];
        EXPECT_GE(wait, 10.0f - 2.0f * kDt);
        EXPECT_LE(wait, 20.0f + 2.0f * kDt);
    }
    // The pass back stops left of the screen, and it rang all the same.
    ASSERT_GE(stops.size(), 2u);
    EXPECT_GT(stops[0], 0.0f) << "the first pass stops on screen";
    // Even with half the tram's width added, the second stop's x is still left of 0.
    EXPECT_LT(stops[1] + tram->getContentSize().width * 0.5f, 0.0f) << "the second stops mostly off screen";
}

TEST_F(ClassicField, AboutOneCarPassInFivePlaysItsSound) {
    auto* scene = buildScene<XJClassicFScene>(false);
    ASSERT_NE(scene, nullptr);
    endEntrance();
    // Each car's facing is remembered, and every change of facing is counted as one pass.
    std::vector<bool> facing;
    for (dk::Sprite* car : scene->getCars()) facing.push_back(car->isFlippedX());
    int passes = 0;
    for (float t = 0.0f; t < 900.0f; t += kDt) {
        step(kDt);
        for (std::size_t i = 0; i < facing.size(); ++i) {
            if (scene->getCars()[i]->isFlippedX() != facing[i]) {
                facing[i] = !facing[i];
                ++passes;
            }
        }
    }
    // Over 600 passes are needed so that the share is stable; for example, 700 passes with 140
    // "car" sounds gives 0.2, inside the 0.14 to 0.26 band.
    ASSERT_GT(passes, 600);
    const double share = static_cast<double>(played("car")) / passes;
    EXPECT_GT(share, 0.14);
    EXPECT_LT(share, 0.26);
}

TEST_F(ClassicField, KitesSwayAndTheirStringsFollowAfterTheMatchStops) {
    auto context = contextFor("classic", XJMatchMode::local);
    ASSERT_NE(context, nullptr);
    XJGameController& controller = startMatch(context);
    auto* scene = static_cast<XJClassicFScene*>(controller.getScene());
    ASSERT_EQ(scene->getKites().size(), 4u);
    // The match is stopped before the kites are checked, so the sway below must keep running
    // without the match.
    controller.stopGame();

    XJKite* kite = scene->getKites().front();
    const dk::Vec2 before = kite->getKiteSprite()->getPosition();
    // scaleY is recorded as well as position, because the tilt shows up as a change of scaleY.
    const float scaleBefore = kite->getKiteSprite()->getScaleY();
    step(4.0f);
    EXPECT_NE(kite->getKiteSprite()->getPosition(), before) << "still swaying";
    EXPECT_NE(kite->getKiteSprite()->getScaleY(), scaleBefore) << "still tilting";
    for (XJKite* k : scene->getKites()) {
        // Each kite's drawn string must still reach from its ground anchor to its end on the kite
        // after four seconds of swaying.
        expectStringBetween(k->getStringNode(), k->getStringAnchor(), k->getStringEnd());
    }
}

TEST_F(ClassicField, AMatchOnTheCityCourtIsDrawn) {
    auto context = contextFor("classic", XJMatchMode::local);
    ASSERT_NE(context, nullptr);
    context->model.field.maxTime = 300;
    XJGameController& controller = startMatch(context);
    auto* scene = static_cast<XJClassicFScene*>(controller.getScene());
    // Until the tram, a car and a flight of birds are all on screen.
    auto birdsInSky = [&] {
        int shown = 0;
        for (XJFlocking* flock : scene->getFlocks()) {
            for (dk::Sprite* bird : flock->getBirds()) {
                const dk::Vec2 p = bird->getPosition();
                shown += bird->isVisible() && p.x > 100.0f && p.x < 1400.0f && p.y > 300.0f && p.y < 740.0f;
            }
        }
        return shown;
    };
    float t = 0.0f;
    // The match is stepped frame by frame until the tram, a car and at least eight birds are all
    // in view at the same time.
    for (; t < 200.0f; t += kDt) {
        step(kDt);
        const float tramX = scene->getTram()->getPositionX();
        // A car on the road in the open right half, clear of the tram.
        bool carInView = false;
        for (dk::Sprite* car : scene->getCars())
            carInView |= car->getPositionX() > 1000.0f && car->getPositionX() < 1400.0f;
        if (tramX > 100.0f && tramX < 600.0f && birdsInSky() >= 8 && carInView) break;
    }
    // If t reached 200 s, the three never met and no picture is taken.
    ASSERT_LT(t, 200.0f) << "tram, car and birds never met on screen";
    // The scene is drawn once through its default camera at the frame where the loop stopped.
    renderThroughCamera(scene, scene->getDefaultCamera());
    const dk::test::Frame frame = readFrame();
    ASSERT_FALSE(frame.empty());
    EXPECT_TRUE(frame.writePng("classic_field.png"));
    // The sky's blue fills much of the top half.
    int sky = 0, total = 0;
    // Every fourth pixel on every fourth row of the top half is sampled; a sample counts as sky if
    // it lies within 12 of the sky colour.
    for (int y = frame.height / 2; y < frame.height; y += 4) {
        for (int x = 0; x < frame.width; x += 4, ++total) {
            sky += dk::test::near(frame.at(x, y), dk::test::RGBA{130, 204, 241, 255}, 12);
        }
    }
    EXPECT_GT(sky, total / 3);
}

}  // namespace
