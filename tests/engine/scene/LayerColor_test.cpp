/*
 * Tests LayerColor and LayerGradient. It checks the four corner vertices, ordered (0,0), (w,0),
 * (0,h), (w,h), and the per-corner float colours built from colour and opacity. It also checks the
 * blend function and the defaults, which cover the window size set in SetUp. For drawing, it
 * checks the transform applied to the corners. For gradients, it checks the start and end colour
 * weights for several vectors, with compressed and uncompressed interpolation.
 */
#include "engine/scene/LayerColor.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/scene/LayerGradient.h"
#include "tests/engine/scene/NodeTestSupport.h"

namespace dk {
namespace {

// Compares each channel within 1e-5, since the values come from byte/255 division and gradient
// arithmetic; what names the failing case.
void expectColor(const Color4F& c, float r, float g, float b, float a, const char* what) {
    EXPECT_NEAR(c.r, r, 1e-5) << what;
    EXPECT_NEAR(c.g, g, 1e-5) << what;
    EXPECT_NEAR(c.b, b, 1e-5) << what;
    EXPECT_NEAR(c.a, a, 1e-5) << what;
}

class LayerColorTest : public test::SceneGraphTest {
protected:
    // A fixed 1500x750 window gives the layers created without a size a known content size to
    // compare against.
    void SetUp() override { Director::getInstance()->setWinSize(Size(1500, 750)); }
};

TEST_F(LayerColorTest, CornersAndColoursOfAHalfTransparentRedLayer) {
    LayerColor* layer = LayerColor::create(Color4B(255, 0, 0, 128), 100, 50);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getContentSize(), Size(100, 50));
    const Vec2* v = layer->getSquareVertices();
    EXPECT_EQ(v[0], Vec2(0, 0));
    EXPECT_EQ(v[1], Vec2(100, 0));
    EXPECT_EQ(v[2], Vec2(0, 50));
    EXPECT_EQ(v[3], Vec2(100, 50));
    // 255 becomes 1 and 128 becomes 128/255, about 0.502, at every corner.
    for (int i = 0; i < 4; ++i) expectColor(layer->getSquareColors()[i], 1, 0, 0, 128 / 255.0f, "corner");
    EXPECT_EQ(layer->getBlendFunc(), (BlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
    EXPECT_EQ(layer->getOpacity(), 128);
    EXPECT_EQ(layer->getColor(), Color3B(255, 0, 0));
    layer->setTag(2);
    EXPECT_EQ(layer->getDescription(), "<LayerColor | Tag = 2>");

    // Size, colour and opacity changes reach the corners.
    layer->setContentSize(Size(30, 40));
    EXPECT_EQ(layer->getSquareVertices()[3], Vec2(30, 40));
    EXPECT_EQ(layer->getSquareVertices()[1], Vec2(30, 0));
    layer->setColor(Color3B(0, 255, 0));
    // Opacity 255 maps to alpha 1 at all four corners, together with the new green.
    layer->setOpacity(255);
    for (int i = 0; i < 4; ++i) expectColor(layer->getSquareColors()[i], 0, 1, 0, 1, "recoloured");
}

TEST_F(LayerColorTest, DefaultsCoverTheWindowTransparently) {
    LayerColor* plain = LayerColor::create();
    ASSERT_NE(plain, nullptr);
    // With no size given, the layer takes the window size, and the colour defaults to transparent
    // black.
    EXPECT_EQ(plain->getContentSize(), Size(1500, 750));
    expectColor(plain->getSquareColors()[3], 0, 0, 0, 0, "transparent black");
    LayerColor* window = LayerColor::create(Color4B(1, 2, 3, 4));
    EXPECT_EQ(window->getContentSize(), Size(1500, 750));
}

TEST_F(LayerColorTest, DrawQueuesOneCommandWithTheCornersInEyeSpace) {
    LayerColor* layer = LayerColor::create(Color4B(0, 0, 255, 255), 10, 20);
    Mat4 transform;
    // Translation (5,7): corner (0,0) lands at (5,7) and corner (10,20) at (15,27).
    Mat4::createTranslation(5, 7, 0, &transform);
    Renderer* renderer = Director::getInstance()->getRenderer();
    layer->draw(renderer, transform, 0);
    EXPECT_EQ(layer->getTransformedVertices()[0], Vec3(5, 7, 0));
    EXPECT_EQ(layer->getTransformedVertices()[3], Vec3(15, 27, 0));
    // Emptying the queue here keeps the queued command out of later tests.
    renderer->render();  // runs and empties the queue
}

// Each expected corner colour is f times the start colour plus (1 - f) times the end colour.
struct GradientCase {
    const char* name;
    Vec2 vector;
    bool compressed;
    // Weight of the start colour at corners (0,0), (w,0), (0,h), (w,h).
    float f[4];
};

TEST_F(LayerColorTest, GradientCornersFollowTheVector) {
    // The square root of 2, used in the uncompressed weights.
    constexpr float c = 1.4142135f;
    const GradientCase cases[] = {
        // (0, -1): the start colour along the top edge (y = h), the end colour along the bottom.
        {"down", {0, -1}, true, {0, 0, 1, 1}},
        {"up", {0, 1}, true, {1, 1, 0, 0}},
        {"right", {1, 0}, true, {1, 0, 1, 0}},
        {"diagonal", {1, -1}, true, {0.5f, 0, 1, 0.5f}},
        {"long vectors are normalised", {0, -40}, true, {0, 0, 1, 1}},
        {"uncompressed", {0, -1}, false, {(c - 1) / (2 * c), (c - 1) / (2 * c), (c + 1) / (2 * c), (c + 1) / (2 * c)}},
    };
    for (const GradientCase& gc : cases) {
        LayerGradient* layer = LayerGradient::create();
        ASSERT_NE(layer, nullptr);
        // The start is opaque red and the end is blue at alpha 51. The compression flag is set
        // afterwards, and the setter recomputes the corners.
        layer->initWithColor(Color4B(255, 0, 0, 255), Color4B(0, 0, 255, 51), gc.vector);
        layer->setCompressedInterpolation(gc.compressed);
        for (int i = 0; i < 4; ++i) {
            const float f = gc.f[i];
            // Blending the alphas 1 and 51/255 = 0.2 with weight f gives 0.2 + 0.8f. For example,
            // uncompressed (0,-1) gives f = (c-1)/(2c), about 0.146, at the bottom.
            expectColor(layer->getSquareColors()[i], f, 0, 1 - f, 0.2f + 0.8f * f, gc.name);
        }
    }
}

TEST_F(LayerColorTest, GradientWithAZeroVectorIsTheFlatStartColourAtTheDisplayedOpacity) {
    LayerGradient* layer = LayerGradient::create();
    // With a zero vector, every corner takes the start colour. Its alpha 10 does not appear; only
    // the displayed opacity 128/255 does.
    layer->initWithColor(Color4B(0, 255, 0, 10), Color4B(255, 255, 255, 255), Vec2::ZERO);
    layer->setOpacity(128);
    for (int i = 0; i < 4; ++i) expectColor(layer->getSquareColors()[i], 0, 1, 0, 128 / 255.0f, "flat");
    // The setters recompute.
    layer->setVector(Vec2(0, -1));
    layer->setEndColor(Color3B(0, 0, 0));
    layer->setStartColor(Color3B(255, 255, 255));
    const float o = 128 / 255.0f;
    // Index 2 is (0,h). With vector (0,-1), the top carries the start colour, now white.
    expectColor(layer->getSquareColors()[2], 1, 1, 1, o * 10 / 255.0f, "top");
    // Corner (0,0) takes the black end colour. Its alpha 255/255 scaled by opacity gives o.
    expectColor(layer->getSquareColors()[0], 0, 0, 0, o, "bottom");
}

TEST_F(LayerColorTest, DefaultGradientIsOpaqueBlackOverTheWindow) {
    LayerGradient* layer = LayerGradient::create();
    EXPECT_EQ(layer->getContentSize(), Size(1500, 750));
    EXPECT_EQ(layer->getVector(), Vec2(0, -1));
    EXPECT_TRUE(layer->isCompressedInterpolation());
    for (int i = 0; i < 4; ++i) expectColor(layer->getSquareColors()[i], 0, 0, 0, 1, "black");
    // -1 is the tag of a node whose tag was never set.
    EXPECT_EQ(layer->getDescription(), "<LayerGradient | Tag = -1>");
}

}  // namespace
}  // namespace dk
