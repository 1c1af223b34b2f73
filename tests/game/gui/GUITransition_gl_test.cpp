// The one scene change of the game, run with frames of a fixed step: the running scene fades to
// black, the new scene comes on under its own black cover that fades away, and the scene left
// loses the reference it got when it was shown. Changes asked for close together leave nothing
// behind. transition_mid.png shows the change at 0, 0.075, 0.15, 0.225 and 0.3 s, left to right.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <new>
#include <vector>

#include "engine/core/base/RefPtr.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "game/match/support/GUIUtilities.h"
#include "tests/game/gui/GUITestScene.h"

namespace {

using dk::test::Frame;
using dk::test::RGBA;

// A full-screen colour that tells when it is gone.
class ColourScene : public dk::Scene {
public:
    static ColourScene* create(dk::Color4B colour, bool* gone) {
        auto* scene = new (std::nothrow) ColourScene();
        if (!scene || !scene->init()) {
            delete scene;
            return nullptr;
        }
        scene->gone_ = gone;
        if (gone) *gone = false;
        scene->addChild(dk::LayerColor::create(colour, 1500, 750));
        scene->autorelease();
        return scene;
    }
    ~ColourScene() override {
        if (gone_) *gone_ = true;
    }

private:
    bool* gone_ = nullptr;
};

const dk::Color4B kRed(230, 40, 40, 255);
const dk::Color4B kBlue(40, 90, 230, 255);
const dk::Color4B kGreen(40, 200, 90, 255);

int brightest(const Frame& frame) {
    int most = 0;
    for (std::size_t i = 0; i + 3 < frame.pixels.size(); i += 4) {
        most = std::max({most, int(frame.pixels[i]), int(frame.pixels[i + 1]), int(frame.pixels[i + 2])});
    }
    return most;
}

dk::Node* cover(dk::Scene* scene) { return scene->getChildByTag(GUIUtilities::kTransitionCoverTag); }

class SceneTransition : public guitest::GUISceneTest {
protected:
    // A "gone" flag that outlives the test body: scenes still on screen go at tear-down.
    bool& flag() {
        flags_.push_back(false);
        return flags_.back();
    }
    std::deque<bool> flags_;

    // A scene shown through a change as every screen of the game is, so it carries the reference a
    // later change drops; whatever ran before is left as the loader's scene is.
    ColourScene* showFirst(dk::Color4B colour, bool* gone) {
        ColourScene* scene = ColourScene::create(colour, gone);
        GUIUtilities::transitionScene(scene, false);
        run(0.4);
        EXPECT_EQ(_director->getRunningScene(), scene);
        return scene;
    }

    // Downsamples the frame by 5 into one tile of a strip.
    static void paste(Frame& strip, const Frame& frame, int tile) {
        const int w = frame.width / 5, h = frame.height / 5;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const RGBA c = frame.at(x * 5 + 2, y * 5 + 2);
                std::uint8_t* p = &strip.pixels[std::size_t(((y * strip.width) + tile * w + x) * 4)];
                p[0] = c.r;
                p[1] = c.g;
                p[2] = c.b;
                p[3] = 255;
            }
        }
    }
};

TEST_F(SceneTransition, TheRunningSceneItselfChangesNothingAndTakesNoReference) {
    bool& gone = flag();
    dk::RefPtr<ColourScene> scene(showFirst(kRed, &gone));
    const auto references = scene->getReferenceCount();
    GUIUtilities::transitionScene(scene.get(), true);
    EXPECT_EQ(scene->getReferenceCount(), references);
    EXPECT_EQ(cover(scene.get()), nullptr);
    run(1.0);
    EXPECT_EQ(_director->getRunningScene(), scene.get());
    EXPECT_EQ(scene->getReferenceCount(), references);
    GUIUtilities::transitionScene(nullptr, true);
    EXPECT_EQ(_director->getRunningScene(), scene.get());
    // The reference the first showing gave it.
    auto shown = dk::RefPtr<ColourScene>::adopt(scene.get());
}

TEST_F(SceneTransition, FadesThroughBlackAndReleasesTheSceneLeftAfterThreeTenths) {
    bool& oldGone = flag();
    bool& newGone = flag();
    dk::RefPtr<ColourScene> first(showFirst(kRed, &oldGone));
    dk::RefPtr<ColourScene> second(ColourScene::create(kBlue, &newGone));
    // Ours, the director's two (running, and on its scene stack) and the showing's.
    EXPECT_EQ(first->getReferenceCount(), 4u);
    const auto secondRefs = second->getReferenceCount();

    GUIUtilities::transitionScene(second.get(), true);
    EXPECT_EQ(second->getReferenceCount(), secondRefs + 1) << "the new scene is retained once";
    ASSERT_NE(cover(first.get()), nullptr);
    ASSERT_NE(cover(second.get()), nullptr);
    EXPECT_EQ(cover(first.get())->getOpacity(), 0);
    EXPECT_EQ(cover(second.get())->getOpacity(), 255);
    EXPECT_EQ(cover(first.get())->getLocalZOrder(), 100);
    EXPECT_EQ(cover(first.get())->getContentSize(), dk::Size(2250, 1125));

    Frame strip;
    strip.width = 1500;
    strip.height = 150;
    strip.pixels.assign(std::size_t(strip.width * strip.height * 4), 0);
    double t = 0.0;
    int tile = 0;
    bool switched = false;
    double switchedAt = 0.0, coverGoneAt = 0.0, releasedAt = 0.0;
    while (t < 0.6) {
        const Frame& frame = tick();
        t += kStep;
        if (tile < 5 && t + 1e-9 >= tile * 0.075) paste(strip, frame, tile++);
        if (!switched && _director->getRunningScene() == second.get()) {
            switched = true;
            switchedAt = t;
            // The new scene comes on under full black.
            EXPECT_LE(brightest(frame), 3) << "at " << t;
        }
        if (!switched && t >= 0.15 - 1e-9) {
            // By 0.15 s the old scene is (all but) black.
            EXPECT_LE(brightest(frame), 16) << "at " << t;
        }
        if (switched && coverGoneAt == 0.0 && cover(second.get()) == nullptr) coverGoneAt = t;
        if (releasedAt == 0.0 && first->getReferenceCount() == 1) releasedAt = t;
    }
    ASSERT_EQ(tile, 5);
    EXPECT_TRUE(strip.writePng("transition_mid.png"));

    // Actions and timers wait a first frame before they count time: the switch comes up to two
    // frames of the 1/64 s step late, and the fade-out that starts there one frame more.
    const double slack = 2.0 * kStep;
    EXPECT_GE(switchedAt, 0.15);
    EXPECT_LE(switchedAt, 0.15 + slack);
    EXPECT_GE(coverGoneAt, 0.3);
    EXPECT_LE(coverGoneAt, 0.3 + slack + kStep);
    EXPECT_GE(releasedAt, 0.3);
    EXPECT_LE(releasedAt, 0.3 + slack);

    // The new scene keeps no trace of the change; the old one lost its cover and both the
    // director's and the showing's references.
    EXPECT_EQ(cover(first.get()), nullptr);
    EXPECT_EQ(first->getReferenceCount(), 1u);
    EXPECT_EQ(second->getReferenceCount(), 4u) << "ours, the director's two and the showing's";
    const Frame& shown = tick();
    EXPECT_TRUE(dk::test::near(shown.at(750, 375), RGBA{kBlue.r, kBlue.g, kBlue.b, shown.at(750, 375).a}, 2));
    first = nullptr;
    EXPECT_TRUE(oldGone);
    EXPECT_FALSE(newGone);
    auto shownRef = dk::RefPtr<ColourScene>::adopt(second.get());
}

TEST_F(SceneTransition, ASceneShownWithoutAChangeIsNotReleasedWhenLeftWithoutAsking) {
    // The loader's way: its scene was run by the director and is left with releaseOld false.
    bool& loaderGone = flag();
    bool& menuGone = flag();
    ColourScene* loader = ColourScene::create(kRed, &loaderGone);
    _director->runWithScene(loader);
    tick();
    ColourScene* menu = ColourScene::create(kBlue, &menuGone);
    GUIUtilities::transitionScene(menu, false);
    run(0.6);
    EXPECT_EQ(_director->getRunningScene(), menu);
    EXPECT_TRUE(loaderGone) << "the director held the loader's last reference";
    EXPECT_EQ(menu->getReferenceCount(), 3u) << "the director's two and the showing's";
    auto shown = dk::RefPtr<ColourScene>::adopt(menu);
}

TEST_F(SceneTransition, TwoChangesCloseTogetherEachReleaseTheSceneTheyLeft) {
    // 0.1 s: the second change starts while the first still fades out the old scene. 0.2 s: after
    // the first switch but before its release, so both releases are pending at once.
    for (double gap : {0.1, 0.2, 0.0}) {
        SCOPED_TRACE(gap);
        bool& aGone = flag();
        bool& bGone = flag();
        bool& cGone = flag();
        showFirst(kRed, &aGone);
        ColourScene* b = ColourScene::create(kBlue, &bGone);
        GUIUtilities::transitionScene(b, true);
        run(gap);
        ColourScene* c = ColourScene::create(kGreen, &cGone);
        GUIUtilities::transitionScene(c, true);
        run(1.0);

        EXPECT_EQ(_director->getRunningScene(), c);
        EXPECT_TRUE(aGone);
        EXPECT_TRUE(bGone) << "the scene left by the second change";
        ASSERT_FALSE(cGone);
        EXPECT_EQ(cover(c), nullptr);
        EXPECT_EQ(c->getReferenceCount(), 3u) << "the director's two and the showing's";
        const Frame& frame = tick();
        const RGBA middle = frame.at(750, 375);
        EXPECT_TRUE(dk::test::near(middle, RGBA{kGreen.r, kGreen.g, kGreen.b, middle.a}, 2)) << middle;

        // Leave it the way the game does, so the next round starts from a scene with its showing's
        // reference; the last one is handed back here.
        bool& nextGone = flag();
        ColourScene* next = ColourScene::create(kRed, &nextGone);
        GUIUtilities::transitionScene(next, true);
        run(0.5);
        EXPECT_TRUE(cGone);
        EXPECT_EQ(_director->getRunningScene(), next);
        _director->replaceScene(dk::Scene::create());
        tick();
        auto last = dk::RefPtr<ColourScene>::adopt(next);
        last = nullptr;
        EXPECT_TRUE(nextGone);
    }
}

TEST_F(SceneTransition, ASceneAskedForTwiceIsShownOnceWithOneReference) {
    bool& aGone = flag();
    bool& bGone = flag();
    showFirst(kRed, &aGone);
    ColourScene* b = ColourScene::create(kBlue, &bGone);
    GUIUtilities::transitionScene(b, true);
    run(0.05);
    // Still fading out the first scene: the same scene again.
    GUIUtilities::transitionScene(b, true);
    run(1.0);
    EXPECT_EQ(_director->getRunningScene(), b);
    EXPECT_TRUE(aGone);
    EXPECT_EQ(cover(b), nullptr);
    EXPECT_EQ(b->getReferenceCount(), 3u) << "the director's two and one showing's";
    auto shown = dk::RefPtr<ColourScene>::adopt(b);
}

}  // namespace
