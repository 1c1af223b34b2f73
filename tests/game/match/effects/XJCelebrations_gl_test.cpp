// The two celebrations drawn for real on the gameplay sheet, played by the director at a fixed frame
// time: the clean-shot banner half wiped open from its middle, then the cheer and the open banner
// together in mid-play (written as celebrations.png), then nothing left on screen once both ended.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <memory>

#include "engine/core/Director.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/sprites/Sprite.h"
#include "game/match/effects/XJCleanShotAnim.h"
#include "game/match/effects/XJYeeHawAnim.h"
#include "tests/engine/scene/SceneFrameTest.h"
#include "tests/game/match/GameplaySheet.h"

namespace {

using dk::test::Frame;
using dk::test::RGBA;

// The cheer's red band and the banner's blue band.
bool red(const RGBA& c) { return c.r > 140 && c.g < 90 && c.b < 80; }
bool blue(const RGBA& c) { return c.b > 120 && c.b > c.r + 60; }
bool lit(const RGBA& c) { return c.r > 30 || c.g > 30 || c.b > 30; }

struct Box {
    int x0, y0, x1, y1;
    bool contains(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

template <class Test>
int count(const Frame& f, const Box& box, Test test) {
    int n = 0;
    for (int y = std::max(box.y0, 0); y <= std::min(box.y1, f.height - 1); ++y)
        for (int x = std::max(box.x0, 0); x <= std::min(box.x1, f.width - 1); ++x)
            if (test(f.at(x, y))) ++n;
    return n;
}

// Pixels that pass the test outside every one of the boxes.
template <class Test>
int countOutside(const Frame& f, std::initializer_list<Box> boxes, Test test) {
    int n = 0;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            bool inside = false;
            for (const Box& b : boxes) inside = inside || b.contains(x, y);
            if (!inside && test(f.at(x, y))) ++n;
        }
    return n;
}

class CelebrationsGL : public dk::test::SceneFrameTest {
protected:
    void SetUp() override {
        SceneFrameTest::SetUp();
        if (HasFatalFailure()) return;
        dk::Director::setClockSource([this] { return now; });
        sheet = std::make_unique<matchtest::ScopedGameplaySheet>();
        ASSERT_TRUE(sheet->has(XJYeeHawAnim::kFrame));
        ASSERT_TRUE(sheet->has(XJCleanShotAnim::kBannerFrame));
        ASSERT_TRUE(sheet->has(XJCleanShotAnim::kOverlayFrame));
    }
    void TearDown() override {
        sheet.reset();
        SceneFrameTest::TearDown();
        dk::Director::setClockSource(nullptr);
    }

    // Frames of 1/64 s, exact in binary.
    const Frame& tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            now += std::chrono::microseconds(15625);
            _director->mainLoop();
        }
        return _view->lastFrame();
    }

    dk::Director::Clock::time_point now{std::chrono::seconds(5000)};
    std::unique_ptr<matchtest::ScopedGameplaySheet> sheet;
};

TEST_F(CelebrationsGL, TheCheerAndTheBannerInMidPlay) {
    dk::Scene* scene = dk::Scene::create();
    XJYeeHawAnim* cheer = XJYeeHawAnim::create();
    XJCleanShotAnim* banner = XJCleanShotAnim::create();
    ASSERT_NE(cheer, nullptr);
    ASSERT_NE(banner, nullptr);
    scene->addChild(cheer);
    scene->addChild(banner);
    _director->runWithScene(scene);
    const Frame& idle = tick(2);
    EXPECT_EQ(count(idle, Box{0, 0, idle.width - 1, idle.height - 1}, lit), 0) << "nothing before a play";

    // The basket at (330, 420) puts the banner's centre at (400, 480); the cheer is in the middle.
    cheer->resetAnim();
    banner->resetAnim(dk::Vec2(330.0f, 420.0f));

    // About 0.05 s in: the banner is wiped open around its middle only, the sheen not yet shown. Its
    // blue band runs 280 points wide at y 496.
    const Frame& opening = tick(4);
    const float percent = banner->getWipe()->getPercentage();
    ASSERT_GT(percent, 20.0f);
    ASSERT_LT(percent, 70.0f);
    for (int dx : {-30, 0, 30}) EXPECT_TRUE(blue(opening.at(400 + dx, 496))) << dx << ": " << opening.at(400 + dx, 496);
    for (int dx : {-120, 120}) EXPECT_FALSE(lit(opening.at(400 + dx, 496))) << dx << ": " << opening.at(400 + dx, 496);
    EXPECT_TRUE(opening.writePng("celebrations_opening.png"));

    // About 0.3 s in: the cheer at 1.2 times its 420 x 140 size, fully faded in; the banner open
    // from end to end under its blinking sheen.
    const Frame& mid = tick(16);
    EXPECT_TRUE(mid.writePng("celebrations.png"));
    EXPECT_NEAR(cheer->getSprite()->getScale(), 1.2f, 1e-3f);
    EXPECT_EQ(banner->getWipe()->getPercentage(), 100.0f);
    EXPECT_TRUE(banner->getOverlay()->isVisible());

    const Box cheerBox{750 - 262, 375 - 94, 750 + 262, 375 + 94};
    EXPECT_GT(count(mid, cheerBox, red), 5000);
    EXPECT_EQ(countOutside(mid, {cheerBox}, red), 0);
    // Wider than the picture at its own size: the band spans about 204 points either side.
    EXPECT_GT(count(mid, Box{750 - 262, 291, 750 - 185, 459}, red), 50);
    EXPECT_GT(count(mid, Box{750 + 185, 291, 750 + 262, 459}, red), 50);

    const Box bannerBox{400 - 142, 480 - 38, 400 + 142, 480 + 38};
    for (int dx : {-120, 0, 120}) EXPECT_TRUE(lit(mid.at(400 + dx, 496))) << dx << ": " << mid.at(400 + dx, 496);
    EXPECT_GT(count(mid, bannerBox, lit), 280 * 50);
    EXPECT_EQ(countOutside(mid, {cheerBox, bannerBox}, lit), 0) << "nothing drawn outside the two";

    // Past 1.2 s both have ended and nothing is left on screen.
    const Frame& after = tick(60);
    EXPECT_FALSE(cheer->getSprite()->isVisible());
    EXPECT_FALSE(banner->getWipe()->isVisible());
    EXPECT_FALSE(banner->getOverlay()->isVisible());
    EXPECT_EQ(count(after, Box{0, 0, after.width - 1, after.height - 1}, lit), 0);
}

}  // namespace
