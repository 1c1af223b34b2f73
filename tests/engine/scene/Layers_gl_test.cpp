// Colour and gradient layers drawn for real through the frame loop, read back and written as
// layers.png.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Director.h"
#include "engine/core/base/AutoreleasePool.h"
#include "engine/core/base/AutoreleasePoolManager.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/Camera.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/LayerGradient.h"
#include "engine/scene/Scene.h"
#include "tests/support/RendererFixture.h"

namespace dk {
namespace {

using test::RGBA;

class LayersTest : public test::RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        if (HasFatalFailure()) return;
        // Exact pixel edges need the orthographic camera: the default perspective's eye distance
        // (height / 1.1566) scales the plane z = 0 very slightly, which can move an edge by a pixel.
        _director->setProjection(Director::Projection::_2D);
    }
    // Runs the scene for one frame and returns what was on screen at the swap.
    const test::Frame& frameOf(Scene* scene) {
        _director->replaceScene(scene);
        _director->mainLoop();
        return _view->lastFrame();
    }
    static void expectPixel(const test::Frame& frame, int x, int y, RGBA expected, int tolerance = 2) {
        const RGBA got = frame.at(x, y);
        EXPECT_TRUE(test::near(RGBA{got.r, got.g, got.b, 255}, expected, tolerance))
            << "(" << x << ", " << y << ") is " << got << ", expected " << expected;
    }
};

TEST_F(LayersTest, ColourAndGradientLayersOverBlack) {
    Scene* scene = Scene::create();
    LayerColor* red = LayerColor::create(Color4B(255, 0, 0, 128), 100, 50);
    red->setPosition(50, 50);
    scene->addChild(red);

    LayerGradient* gradient = LayerGradient::create();
    gradient->initWithColor(Color4B(255, 255, 0, 255), Color4B(0, 0, 255, 255), Vec2(0, -1));
    gradient->setContentSize(Size(200, 100));
    gradient->setPosition(300, 50);
    scene->addChild(gradient);

    LayerGradient* flat = LayerGradient::create();
    flat->initWithColor(Color4B(0, 255, 0, 255), Color4B(255, 0, 255, 255), Vec2::ZERO);
    flat->setContentSize(Size(100, 100));
    flat->setPosition(600, 50);
    scene->addChild(flat);

    const test::Frame& frame = frameOf(scene);
    ASSERT_FALSE(frame.empty());
    EXPECT_TRUE(frame.writePng("layers.png"));

    // Half-transparent red blended over black: (128, 0, 0) inside, black outside, edges exact.
    const RGBA black{0, 0, 0, 255};
    const RGBA halfRed{128, 0, 0, 255};
    struct Probe {
        int x, y;
        RGBA expected;
    } probes[] = {
        {50, 50, halfRed}, {149, 50, halfRed}, {50, 99, halfRed}, {149, 99, halfRed}, {100, 75, halfRed},
        {49, 50, black},   {150, 50, black},   {50, 49, black},   {50, 100, black},   {149, 100, black},
    };
    for (const Probe& p : probes) expectPixel(frame, p.x, p.y, p.expected);

    // The default vector: start colour on the top row, end colour on the bottom row.
    expectPixel(frame, 400, 149, RGBA{255, 255, 0, 255}, 4);
    expectPixel(frame, 400, 50, RGBA{0, 0, 255, 255}, 4);
    expectPixel(frame, 400, 100, RGBA{128, 128, 128, 255}, 4);
    // A zero vector: the flat start colour everywhere.
    expectPixel(frame, 600, 50, RGBA{0, 255, 0, 255});
    expectPixel(frame, 699, 149, RGBA{0, 255, 0, 255});

    // One batch of four vertices per layer.
    EXPECT_EQ(_director->getRenderer()->getDrawnBatches(), 3);
    EXPECT_EQ(_director->getRenderer()->getDrawnVertices(), 12);
}

TEST_F(LayersTest, AnInvisibleCameraDrawsNothing) {
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(255, 255, 255, 255), 1500, 750));
    scene->getDefaultCamera()->setVisible(false);
    const test::Frame& frame = frameOf(scene);
    ASSERT_FALSE(frame.empty());
    expectPixel(frame, 750, 375, RGBA{0, 0, 0, 255}, 0);
    EXPECT_EQ(_director->getRenderer()->getDrawnBatches(), 0);
}

}  // namespace
}  // namespace dk
