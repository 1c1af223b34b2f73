// The loading scene as a player sees it, on a wide frame (high-resolution pictures at scale 2) and
// a narrow one (standard pictures at scale 1): the bar in its frame, the logo riding the bar's end,
// the text and the percentage below, and how the bar follows the progress it is given.
#include "game/app/XJLoaderScene.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/base/RefPtr.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/sprites/Sprite.h"
#include "game/gui/GUILabel.h"
#include "tests/game/app/StartupTestSupport.h"

namespace {

using dk::test::Frame;
using dk::test::RGBA;

class WideFrame : public startuptest::LaunchScreenTest {
protected:
    WideFrame() : LaunchScreenTest(1500, 750) {}
};

class NarrowFrame : public startuptest::LaunchScreenTest {
protected:
    NarrowFrame() : LaunchScreenTest(1000, 500) {}
};

bool light(const RGBA& c) { return c.r > 200 && c.g > 200 && c.b > 200; }
bool dark(const RGBA& c) { return c.r < 30 && c.g < 30 && c.b < 30; }
// The logo's navy plate and cyan letter.
bool logoColour(const RGBA& c) { return c.b > c.r + 10 && c.b > 30; }

// The scene at progress 0.5 once the bar has stopped, checked in design points and written as a
// picture.
void checkHalfwayLayout(const Frame& frame, const std::string& picture,
                        const std::function<dk::Vec2(const dk::Vec2&)>& toPixels) {
    ASSERT_FALSE(frame.empty());
    EXPECT_TRUE(frame.writePng(picture)) << picture;
    // Pixels inside a box of design points (y up) that pass the test.
    auto count = [&](float x0, float y0, float x1, float y1, auto pass) {
        const dk::Vec2 a = toPixels(dk::Vec2(x0, y0));
        const dk::Vec2 b = toPixels(dk::Vec2(x1, y1));
        int n = 0;
        for (int y = int(a.y); y < int(b.y); ++y)
            for (int x = int(a.x); x < int(b.x); ++x) n += pass(frame.at(x, y));
        return n;
    };
    // The bar is 1200 x 56.25 points from (150, 346.875); its frame is 11.25 points wider and higher.
    EXPECT_EQ(count(160, 355, 740, 395, [](RGBA c) { return !light(c); }), 0) << "the filled half is white";
    EXPECT_EQ(count(760, 355, 1340, 395, [](RGBA c) { return !dark(c); }), 0) << "the empty half is black";
    EXPECT_GT(count(140, 355, 148, 395, light), 0) << "the frame's left side";
    EXPECT_GT(count(1352, 355, 1360, 395, light), 0) << "the frame's right side";
    EXPECT_GT(count(300, 404, 1200, 412, light), 0) << "the frame's top";
    // Text and percentage hang below the frame's left and right ends.
    EXPECT_GT(count(144, 300, 300, 338, light), 30) << "LOADING...";
    EXPECT_EQ(count(400, 300, 1100, 338, light), 0) << "nothing between the text and the percentage";
    EXPECT_GT(count(1280, 300, 1356, 338, light), 30) << "50%";
    // The logo (120 x 56 points) stands on the bar's end, halfway along it.
    EXPECT_GT(count(700, 415, 800, 465, logoColour), 200) << "the logo at the bar's end";
    EXPECT_EQ(count(150, 415, 600, 465, logoColour), 0) << "nothing left behind at the start";
}

XJLoaderScene* showScene(dk::Director* director) {
    XJLoaderScene* scene = XJLoaderScene::create();
    if (scene) director->replaceScene(scene);
    return scene;
}

TEST_F(WideFrame, TheSceneStandsOnTheBarHalfFullAtHalfTheProgress) {
    XJLoaderScene* scene = showScene(_director);
    ASSERT_NE(scene, nullptr);
    tick();
    scene->updateUI(0.5f);
    run(0.6);
    ASSERT_EQ(_director->getContentScaleFactor(), 2.0f);
    checkHalfwayLayout(tick(), "loading_scene_hd.png", [this](const dk::Vec2& p) { return toPixels(p); });
}

TEST_F(NarrowFrame, TheSceneHasTheSameLayoutInPointsOnANarrowFrame) {
    XJLoaderScene* scene = showScene(_director);
    ASSERT_NE(scene, nullptr);
    tick();
    scene->updateUI(0.5f);
    run(0.6);
    ASSERT_EQ(_director->getContentScaleFactor(), 1.0f);
    checkHalfwayLayout(tick(), "loading_scene_sd.png", [this](const dk::Vec2& p) { return toPixels(p); });
}

TEST_F(WideFrame, TheBarAndTheLogoStartAtTheLeftEndAtZero) {
    XJLoaderScene* scene = showScene(_director);
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->getLogo(), nullptr);
    ASSERT_NE(scene->getTextLabel(), nullptr);
    ASSERT_NE(scene->getPercentLabel(), nullptr);
    EXPECT_EQ(scene->getBar()->getScaleX(), 0.0f);
    EXPECT_EQ(scene->getBar()->getPosition(), dk::Vec2(150.0f, 346.875f));
    EXPECT_EQ(scene->getLogo()->getPosition(), dk::Vec2(150.0f, 346.875f + 56.25f + 11.25f));
    EXPECT_EQ(scene->getTextLabel()->getString(), "LOADING...");
    EXPECT_EQ(scene->getPercentLabel()->getString(), "0%");
}

TEST_F(WideFrame, ThePercentageIsTheFloorOfTheProgress) {
    XJLoaderScene* scene = showScene(_director);
    ASSERT_NE(scene, nullptr);
    const struct {
        float progress;
        const char* text;
    } cases[] = {
        {0.0f, "0%"}, {1.0f / 12.0f, "8%"}, {0.25f, "25%"}, {7.0f / 12.0f, "58%"}, {0.999f, "99%"}, {1.0f, "100%"},
    };
    for (const auto& c : cases) {
        scene->updateUI(c.progress);
        EXPECT_EQ(scene->getPercentLabel()->getString(), c.text) << c.progress;
    }
}

TEST_F(WideFrame, OfTwoUpdatesLessThanHalfASecondApartOnlyTheSecondCallsBack) {
    XJLoaderScene* scene = showScene(_director);
    ASSERT_NE(scene, nullptr);
    tick();
    int calls = 0;
    scene->onUpdateFinished = [&calls] { ++calls; };

    scene->updateUI(0.2f);
    run(0.2);
    scene->updateUI(0.5f);
    run(0.4);
    EXPECT_EQ(calls, 0) << "the first was stopped, the second has not ended";
    run(0.15);
    EXPECT_EQ(calls, 1);
    run(1.0);
    EXPECT_EQ(calls, 1);

    const float barWidth = scene->getBar()->getContentSize().width;
    EXPECT_FLOAT_EQ(scene->getBar()->getScaleX(), 0.5f);
    EXPECT_NEAR(scene->getLogo()->getPositionX(), scene->getBar()->getPositionX() + 0.5f * barWidth, 0.01f);
    EXPECT_EQ(scene->getPercentLabel()->getString(), "50%");
}

}  // namespace
