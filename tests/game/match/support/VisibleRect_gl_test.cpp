// The visible part of the design area under the no-border policy, read afresh on every query, and
// the black scene that covers it.
#include <gtest/gtest.h>

#include "engine/platform/GLView.h"
#include "engine/scene/LayerColor.h"
#include "game/match/support/VisibleRect.h"
#include "game/presentation/XJImgLoaderScene.h"
#include "tests/engine/scene/SceneFrameTest.h"

namespace {

using dk::Vec2;
using dk::test::Frame;

// A 2048-pixel screen scales by 2.048, which binary floats carry only to a few ulps.
void expectNear(const Vec2& got, const Vec2& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
}

class ScreenAnchors : public dk::test::SceneFrameTest {
protected:
    // A screen of that many pixels showing the 1500 x 750 design area without borders.
    void screen(float width, float height) {
        _view->setFrameSize(width, height);
        _view->setDesignResolutionSize(1500.0f, 750.0f, dk::ResolutionPolicy::NO_BORDER);
    }
};

TEST_F(ScreenAnchors, TheNineAnchorsFollowTheScreensShape) {
    struct Anchor {
        const char* name;
        Vec2 (*query)();
        Vec2 wide;  // 2:1, the whole design area
        Vec2 narrow;  // 4:3, cropped at the left and right
    };
    const Anchor anchors[] = {
        {"center", VisibleRect::getCenter, {750, 375}, {750, 375}},
        {"left", VisibleRect::getLeft, {0, 375}, {250, 375}},
        {"right", VisibleRect::getRight, {1500, 375}, {1250, 375}},
        {"top", VisibleRect::getTop, {750, 750}, {750, 750}},
        {"bottom", VisibleRect::getBottom, {750, 0}, {750, 0}},
        {"leftTop", VisibleRect::getLeftTop, {0, 750}, {250, 750}},
        {"rightTop", VisibleRect::getRightTop, {1500, 750}, {1250, 750}},
        {"leftBottom", VisibleRect::getLeftBottom, {0, 0}, {250, 0}},
        {"rightBottom", VisibleRect::getRightBottom, {1500, 0}, {1250, 0}},
    };
    screen(3000.0f, 1500.0f);
    const dk::Rect wide = VisibleRect::getRect();
    expectNear(wide.origin, Vec2(0, 0), "origin");
    expectNear(Vec2(wide.size.width, wide.size.height), Vec2(1500, 750), "size");
    for (const Anchor& a : anchors) expectNear(a.query(), a.wide, a.name);

    // No refresh call in between: every query reads the view again.
    screen(2048.0f, 1536.0f);
    const dk::Rect narrow = VisibleRect::getRect();
    expectNear(narrow.origin, Vec2(250, 0), "origin");
    expectNear(Vec2(narrow.size.width, narrow.size.height), Vec2(1000, 750), "size");
    for (const Anchor& a : anchors) expectNear(a.query(), a.narrow, a.name);
}

TEST_F(ScreenAnchors, TheImageLoadingSceneIsBlackOverTheWholeVisibleArea) {
    // The 1500 x 750 surface shows the middle of a 2000 x 750 design area: origin (250, 0).
    _view->setDesignResolutionSize(2000.0f, 750.0f, dk::ResolutionPolicy::NO_BORDER);
    ASSERT_EQ(VisibleRect::getLeftBottom(), Vec2(250, 0));
    XJImgLoaderScene* scene = XJImgLoaderScene::create();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getPosition(), Vec2(250, 0));
    EXPECT_EQ(scene->getContentSize(), dk::Size(1500, 750));
    int blackLayers = 0;
    for (dk::Node* child : scene->getChildren()) {
        if (auto* layer = dynamic_cast<dk::LayerColor*>(child)) {
            ++blackLayers;
            EXPECT_EQ(layer->getContentSize(), dk::Size(1500, 750));
            EXPECT_EQ(layer->getColor(), dk::Color3B(0, 0, 0));
            EXPECT_EQ(layer->getOpacity(), 255);
        }
    }
    EXPECT_EQ(blackLayers, 1);
    // Magenta under the black layer shows wherever it does not reach.
    dk::LayerColor* under = dk::LayerColor::create(dk::Color4B(255, 0, 255, 255), 4000, 2000);
    under->setPosition(-1000, -500);
    scene->addChild(under, -1);
    const Frame& frame = frameOf(scene);
    ASSERT_FALSE(frame.empty());
    int lit = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const auto p = frame.at(x, y);
            if (p.r > 2 || p.g > 2 || p.b > 2) ++lit;
        }
    EXPECT_EQ(lit, 0);
}

}  // namespace
