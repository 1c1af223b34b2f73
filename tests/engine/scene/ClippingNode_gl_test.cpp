// Clipping nodes drawn for real through the frame loop with circle stencils: clipping against the
// background, nesting, moving, too deep a nesting; read back and written as clipping.png.
#include "engine/scene/ClippingNode.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Director.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/StencilStateManager.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "tests/engine/scene/SceneFrameTest.h"

namespace dk {
namespace {

using test::RGBA;

const RGBA kBlue{0, 0, 255, 255};
const RGBA kRed{255, 0, 0, 255};
const RGBA kGreen{0, 255, 0, 255};

class ClippingNodeTest : public test::SceneFrameTest {
protected:
    // A scene over a blue background.
    static Scene* bluescene() {
        Scene* scene = Scene::create();
        scene->addChild(LayerColor::create(Color4B(0, 0, 255, 255), 1500, 750));
        return scene;
    }
    // A white solid circle of the radius around the origin, as the game's avatar masks are.
    static DrawNode* circle(float radius) {
        DrawNode* stencil = DrawNode::create(2);
        stencil->drawSolidCircle(Vec2(0, 0), radius, 0, 100, 1, 1, Color4F(1, 1, 1, 1));
        return stencil;
    }
    // A clipping node at the position with a circle stencil and one square child of the colour,
    // larger than the circle and centred on it.
    static ClippingNode* clippedSquare(const Vec2& position, float radius, const Color4B& colour) {
        ClippingNode* clip = ClippingNode::create(circle(radius));
        clip->setPosition(position);
        LayerColor* square = LayerColor::create(colour, 4 * radius, 4 * radius);
        square->setPosition(-2 * radius, -2 * radius);
        clip->addChild(square);
        return clip;
    }
};

TEST_F(ClippingNodeTest, CircleShowsTheChildOnlyInsideAndNestingShowsOnlyTheOverlap) {
    Scene* scene = bluescene();
    scene->addChild(clippedSquare(Vec2(300, 375), 100, Color4B(255, 0, 0, 255)));

    // Nested: the outer circle at (800, 375) clips an inner clipping node whose circle is 60 to the
    // right; the inner content shows only where both circles are.
    ClippingNode* outer = ClippingNode::create(circle(100));
    outer->setPosition(800, 375);
    ClippingNode* inner = clippedSquare(Vec2(60, 0), 100, Color4B(0, 255, 0, 255));
    outer->addChild(inner);
    scene->addChild(outer);

    const test::Frame& frame = frameOf(scene);
    ASSERT_FALSE(frame.empty());
    EXPECT_TRUE(frame.writePng("clipping.png"));

    const test::PixelProbe probes[] = {
        {"circle centre", 300, 375, kRed},
        {"just inside the rim", 395, 375, kRed},
        {"just outside the rim, on the square", 405, 375, kBlue},
        {"square corner, outside the circle", 380, 455, kBlue},
        {"inside both nested circles", 830, 375, kGreen},
        {"inside the outer circle only", 720, 375, kBlue},
        {"inside the inner circle only", 940, 375, kBlue},
        {"far away", 1300, 100, kBlue},
    };
    expectPixels(frame, probes);
    // After the frame no layer is held and the stencil test is off again.
    EXPECT_EQ(StencilStateManager::getCurrentLayer(), -1);
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
}

TEST_F(ClippingNodeTest, MovingTheClippingNodeMovesTheClippedArea) {
    Scene* scene = bluescene();
    ClippingNode* clip = clippedSquare(Vec2(300, 375), 50, Color4B(255, 0, 0, 255));
    scene->addChild(clip);
    const test::Frame& first = frameOf(scene);
    expectPixel(first, 300, 375, kRed);
    expectPixel(first, 600, 375, kBlue);

    clip->setPosition(600, 375);
    const test::Frame& second = nextFrame();
    expectPixel(second, 300, 375, kBlue);
    expectPixel(second, 600, 375, kRed);
    expectPixel(second, 660, 375, kBlue);  // still clipped to the circle
}

TEST_F(ClippingNodeTest, WithoutChildrenNothingIsQueuedNotEvenTheStencil) {
    ClippingNode* clip = ClippingNode::create(circle(50));
    ASSERT_NE(clip, nullptr);
    EXPECT_FALSE(clip->hasContent());
    clip->visit(renderer(), Mat4::IDENTITY, 0);
    EXPECT_EQ(renderer()->getRenderQueue(0).size(), 0u);

    // With a child: the group command in the current queue, the rest in the group's own queue:
    // push, the stencil's triangles, use-for-content, the child, pop.
    clip->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 10, 10));
    clip->visit(renderer(), Mat4::IDENTITY, 0);
    const RenderQueue& main = renderer()->getRenderQueue(0);
    ASSERT_EQ(main.size(), 1u);
    const RenderCommand* group = main.getSubQueue(RenderQueue::ZERO_Z).at(0);
    ASSERT_EQ(group->getType(), RenderCommand::Type::GROUP);
    const int id = static_cast<const GroupCommand*>(group)->getRenderQueueID();
    EXPECT_EQ(renderer()->getRenderQueue(id).size(), 5u);
    renderer()->render();
}

TEST_F(ClippingNodeTest, NinthNestedNodeIsRefusedWithOneLineAndDrawsNothing) {
    // Nine nested clipping nodes over the same circle; level k's square has the colour of its level,
    // and each deeper one covers the one before it. The 8 stencil bits hold eight layers.
    Scene* scene = bluescene();
    Node* parent = scene;
    for (int level = 1; level <= 9; ++level) {
        const Color4B colour = level == 8 ? Color4B(0, 255, 0, 255)
            : level == 9                  ? Color4B(255, 0, 0, 255)
                                          : Color4B(GLubyte(level * 20), GLubyte(level * 20), 0, 255);
        ClippingNode* clip = clippedSquare(level == 1 ? Vec2(750, 375) : Vec2(0, 0), 100, colour);
        parent->addChild(clip);
        parent = clip;
    }

    testing::internal::CaptureStdout();
    const test::Frame& frame = frameOf(scene);
    const std::string firstLog = testing::internal::GetCapturedStdout();
    ASSERT_FALSE(frame.empty());
    EXPECT_TRUE(frame.writePng("clipping_too_deep.png"));

    // The eighth layer still clips; the ninth shows nothing at all, neither inside nor outside.
    expectPixel(frame, 750, 375, kGreen);
    expectPixel(frame, 750 + 120, 375, kBlue);
    std::size_t lines = 0;
    for (char c : firstLog) lines += c == '\n';
    EXPECT_EQ(lines, 1u) << firstLog;
    EXPECT_NE(firstLog.find("stencil layer 8"), std::string::npos) << firstLog;
    EXPECT_EQ(StencilStateManager::getCurrentLayer(), -1);
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));

    // The same nesting on the next frame repeats nothing in the log.
    testing::internal::CaptureStdout();
    expectPixel(nextFrame(), 750, 375, kGreen);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

}  // namespace
}  // namespace dk
