// Draw nodes on a real context: the geometry each shape adds, buffer growth, and shapes drawn through
// the frame loop, read back and written as draw_node.png.
#include "engine/scene/DrawNode.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Director.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/Scene.h"
#include "tests/engine/scene/SceneFrameTest.h"

namespace dk {
namespace {

using test::RGBA;

const Color4F kWhite(1, 1, 1, 1);
const Color4F kRed(1, 0, 0, 1);

class DrawNodeTest : public test::SceneFrameTest {
protected:
    // How many commands the node queues on an empty main queue; the queue is emptied again.
    std::size_t commandsQueuedBy(DrawNode* node) {
        node->draw(renderer(), Mat4::IDENTITY, 0);
        const std::size_t queued = renderer()->getRenderQueue(0).size();
        renderer()->render();
        return queued;
    }

    static std::vector<Vec2> trianglePositions(const DrawNode* node) {
        std::vector<Vec2> out;
        for (int i = 0; i < node->getTriangleCount(); ++i) out.push_back(node->getTriangleVertices()[i].vertices);
        return out;
    }
};

TEST_F(DrawNodeTest, StartsEmptyWithTheInitialCapacitiesAndQueuesNothing) {
    DrawNode* node = DrawNode::create(2);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getTriangleCapacity(), 512);
    EXPECT_EQ(node->getPointCapacity(), 64);
    EXPECT_EQ(node->getLineCapacity(), 256);
    EXPECT_EQ(node->getTriangleCount(), 0);
    EXPECT_EQ(node->getBlendFunc().src, GLenum(GL_ONE));
    EXPECT_EQ(node->getBlendFunc().dst, GLenum(GL_ONE_MINUS_SRC_ALPHA));
    EXPECT_EQ(commandsQueuedBy(node), 0u);
}

TEST_F(DrawNodeTest, OneSegmentIsOneCommandOfEighteenVertices) {
    DrawNode* node = DrawNode::create(2);
    ASSERT_NE(node, nullptr);
    node->drawSegment(Vec2(0, 0), Vec2(10, 0), 1, kWhite);
    EXPECT_EQ(node->getTriangleCount(), 18);
    EXPECT_EQ(commandsQueuedBy(node), 1u);
    EXPECT_EQ(renderer()->getDrawnBatches(), 1);
    EXPECT_EQ(renderer()->getDrawnVertices(), 18);

    // Lines add a second command of their own.
    node->drawLine(Vec2(0, 0), Vec2(5, 5), kWhite);
    EXPECT_EQ(node->getLineCount(), 2);
    EXPECT_EQ(commandsQueuedBy(node), 2u);
}

TEST_F(DrawNodeTest, SegmentCornersAndEdgeVectors) {
    DrawNode* node = DrawNode::create(2);
    ASSERT_NE(node, nullptr);
    node->drawSegment(Vec2(0, 0), Vec2(10, 0), 2, Color4F(1, 0.5f, 0, 1));
    const V2F_C4B_T2F* v = node->getTriangleVertices();
    // n = (0, 1), t = (-1, 0): the first vertex is b - (nw + tw) = (12, -2) with edge vector -(n + t).
    EXPECT_EQ(v[0].vertices, Vec2(12, -2));
    EXPECT_EQ(v[0].texCoords.u, 1.0f);
    EXPECT_EQ(v[0].texCoords.v, -1.0f);
    // The last is P5 = a + nw with edge vector n; the cap corner P7 = a + (nw + tw) = (-2, 2).
    EXPECT_EQ(v[17].vertices, Vec2(0, 2));
    EXPECT_EQ(v[16].vertices, Vec2(-2, 2));
    EXPECT_EQ(v[0].colors, Color4B(255, 127, 0, 255)) << "components times 255, truncated";
}

TEST_F(DrawNodeTest, PolygonVertexCountsWithAndWithoutOutline) {
    const Vec2 square[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    struct Case {
        const char* name;
        float borderWidth;
        Color4F border;
        int vertices;
    } cases[] = {
        {"no border", 0, Color4F(0, 0, 0, 0), 6},
        {"border 1, opaque", 1, Color4F(0, 1, 0, 1), 30},
        {"border alpha 0", 1, Color4F(0, 1, 0, 0), 6},
        {"border width 0", 0, Color4F(0, 1, 0, 1), 6},
    };
    for (const Case& c : cases) {
        DrawNode* node = DrawNode::create(2);
        ASSERT_NE(node, nullptr);
        node->drawPolygon(square, 4, kRed, c.borderWidth, c.border);
        EXPECT_EQ(node->getTriangleCount(), c.vertices) << c.name;
    }
}

TEST_F(DrawNodeTest, OutlineHugsTheEdgesAtTheBorderWidth) {
    const Vec2 square[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    DrawNode* node = DrawNode::create(2);
    ASSERT_NE(node, nullptr);
    node->drawPolygon(square, 4, Color4F(0, 0, 0, 0), 1, kWhite);
    const V2F_C4B_T2F* v = node->getTriangleVertices();
    // Fan first (6 vertices), then the edge (0,0)-(10,0). Its normal is the perpendicular of the next
    // edge, (0, 1); the corners move along their diagonal miters by the width, so the band runs from
    // (-1, -1)-(11, -1) to (1, 1)-(9, 1), with edge vectors -n on one side and +n on the other.
    const Vec2 expected[3] = {{-1, -1}, {11, -1}, {9, 1}};
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(v[6 + i].vertices.equals(expected[i]))
            << i << ": " << v[6 + i].vertices.x << "," << v[6 + i].vertices.y;
    EXPECT_NEAR(v[6].texCoords.v, -1.0f, 1e-6f);
    EXPECT_NEAR(v[8].texCoords.v, 1.0f, 1e-6f);
    EXPECT_EQ(v[6].colors, Color4B(255, 255, 255, 255));
}

TEST_F(DrawNodeTest, FewerThanTwoPolygonPointsDrawNothing) {
    DrawNode* node = DrawNode::create(2);
    ASSERT_NE(node, nullptr);
    const Vec2 one[1] = {{1, 1}};
    node->drawPolygon(one, 1, kRed, 1, kWhite);
    node->drawPolygon(nullptr, 4, kRed, 1, kWhite);
    node->drawSolidCircle(Vec2(0, 0), 5, 0, 1, 1, 1, kRed);
    node->drawSolidCircle(Vec2(0, 0), 5, 0, 0, 1, 1, kRed);
    EXPECT_EQ(node->getTriangleCount(), 0);
}

TEST_F(DrawNodeTest, SolidRectIsTheFanOfItsFourCorners) {
    DrawNode* node = DrawNode::create(2);
    ASSERT_NE(node, nullptr);
    node->drawSolidRect(Vec2(0, 0), Vec2(10, 20), kRed);
    const std::vector<Vec2> expected = {{0, 0}, {10, 0}, {10, 20}, {0, 0}, {10, 20}, {0, 20}};
    EXPECT_EQ(trianglePositions(node), expected);
    for (int i = 0; i < node->getTriangleCount(); ++i) {
        EXPECT_EQ(node->getTriangleVertices()[i].colors, Color4B(255, 0, 0, 255));
        EXPECT_EQ(node->getTriangleVertices()[i].texCoords.u, 0.0f);
    }
}

TEST_F(DrawNodeTest, SolidCircleOfFourSegmentsIsASquareAroundTheCentre) {
    DrawNode* node = DrawNode::create(2);
    ASSERT_NE(node, nullptr);
    node->drawSolidCircle(Vec2(5, 5), 1, 0, 4, 1, 1, kWhite);
    // Fan of (p0, p1, p2) and (p0, p2, p3).
    const std::vector<Vec2> expected = {{6, 5}, {5, 6}, {4, 5}, {6, 5}, {4, 5}, {5, 4}};
    const std::vector<Vec2> got = trianglePositions(node);
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, expected[i].x, 1e-5f) << i;
        EXPECT_NEAR(got[i].y, expected[i].y, 1e-5f) << i;
    }
    // Scales and the start angle stretch and turn the ellipse.
    DrawNode* ellipse = DrawNode::create(2);
    ASSERT_NE(ellipse, nullptr);
    ellipse->drawSolidCircle(Vec2(0, 0), 1, float(M_PI / 2), 4, 2, 3, kWhite);
    EXPECT_NEAR(ellipse->getTriangleVertices()[0].vertices.x, 0.0f, 1e-5f);
    EXPECT_NEAR(ellipse->getTriangleVertices()[0].vertices.y, 3.0f, 1e-5f);
    EXPECT_NEAR(ellipse->getTriangleVertices()[1].vertices.x, -2.0f, 1e-5f);
}

TEST_F(DrawNodeTest, CapacityGrowsByTheLargerOfItselfAndTheRequest) {
    // 600 vertices at once: 512 + 600.
    DrawNode* fresh = DrawNode::create(2);
    ASSERT_NE(fresh, nullptr);
    std::vector<Vec2> fan(202);  // 3 * (202 - 2) = 600 vertices
    for (std::size_t i = 0; i < fan.size(); ++i) fan[i] = Vec2(float(i), float(i % 7));
    fresh->drawPolygon(fan.data(), int(fan.size()), kRed, 0, Color4F(0, 0, 0, 0));
    EXPECT_EQ(fresh->getTriangleCount(), 600);
    EXPECT_EQ(fresh->getTriangleCapacity(), 1112);

    // 500 in use, then a segment: doubling.
    DrawNode* used = DrawNode::create(2);
    ASSERT_NE(used, nullptr);
    std::vector<Vec2> smaller(fan.begin(), fan.begin() + 168);  // 3 * 166 = 498 vertices
    used->drawPolygon(smaller.data(), int(smaller.size()), kRed, 0, Color4F(0, 0, 0, 0));
    used->drawLine(Vec2(0, 0), Vec2(1, 1), kRed);  // lines have their own buffer
    ASSERT_EQ(used->getTriangleCount(), 498);
    used->drawSolidRect(Vec2(0, 0), Vec2(1, 1), kRed);  // 6 more: 504, still inside 512
    EXPECT_EQ(used->getTriangleCapacity(), 512);
    used->drawSegment(Vec2(0, 0), Vec2(1, 1), 1, kRed);
    EXPECT_EQ(used->getTriangleCount(), 522);
    EXPECT_EQ(used->getTriangleCapacity(), 1024);
    // Growth kept what was there.
    EXPECT_EQ(used->getTriangleVertices()[1].vertices, smaller[1]);
    EXPECT_EQ(used->getLineCapacity(), 256);
}

TEST_F(DrawNodeTest, ClearForgetsTheShapesAndRestoresTheLineWidth) {
    DrawNode* node = DrawNode::create(2);
    ASSERT_NE(node, nullptr);
    node->setLineWidth(5);
    node->drawLine(Vec2(0, 0), Vec2(10, 10), kWhite);
    node->drawSegment(Vec2(0, 0), Vec2(10, 10), 2, kWhite);
    EXPECT_EQ(node->getLineWidth(), 5.0f);
    node->clear();
    EXPECT_EQ(node->getLineWidth(), 2.0f);
    EXPECT_EQ(node->getTriangleCount(), 0);
    EXPECT_EQ(node->getLineCount(), 0);
    EXPECT_EQ(node->getTriangleCapacity(), 512) << "the arrays are kept";
    EXPECT_EQ(commandsQueuedBy(node), 0u);
}

TEST_F(DrawNodeTest, ShapesOnScreen) {
    Scene* scene = Scene::create();
    DrawNode* node = DrawNode::create(2);
    ASSERT_NE(node, nullptr);
    scene->addChild(node);

    // A thick white segment with round ends.
    node->drawSegment(Vec2(100, 100), Vec2(300, 100), 10, kWhite);
    // A red square with a 3-point green outline.
    const Vec2 square[4] = {{400, 60}, {480, 60}, {480, 140}, {400, 140}};
    node->drawPolygon(square, 4, kRed, 3, Color4F(0, 1, 0, 1));
    // A blue rectangle and a yellow circle.
    node->drawSolidRect(Vec2(550, 60), Vec2(650, 140), Color4F(0, 0, 1, 1));
    node->drawSolidCircle(Vec2(760, 100), 40, 0, 64, 1, 1, Color4F(1, 1, 0, 1));
    // A wide cyan line.
    node->setLineWidth(5);
    node->drawLine(Vec2(850, 60), Vec2(850, 140), Color4F(0, 1, 1, 1));

    // A second node at half opacity: its colours come out premultiplied by the opacity.
    DrawNode* faded = DrawNode::create(2);
    ASSERT_NE(faded, nullptr);
    faded->drawSolidRect(Vec2(0, 0), Vec2(80, 80), kWhite);
    faded->setPosition(950, 60);
    faded->setOpacity(128);
    scene->addChild(faded);

    const test::Frame& frame = frameOf(scene);
    ASSERT_FALSE(frame.empty());
    EXPECT_TRUE(frame.writePng("draw_node.png"));

    const RGBA black{0, 0, 0, 255};
    const RGBA white{255, 255, 255, 255};
    const test::PixelProbe probes[] = {
        {"segment body", 200, 100, white},
        {"segment body near its edge", 200, 108, white},
        {"outside the band", 200, 113, black},
        {"inside the round end", 307, 100, white},
        {"cap corner beyond the round end", 308, 108, black},
        {"cap corner at the other end", 92, 92, black},
        {"polygon fill", 440, 100, RGBA{255, 0, 0, 255}},
        {"polygon outline, outside the edge", 440, 58, RGBA{0, 255, 0, 255}},
        {"polygon outline, inside the edge", 440, 62, RGBA{0, 255, 0, 255}},
        {"beyond the outline", 440, 55, black},
        {"rectangle", 600, 100, RGBA{0, 0, 255, 255}},
        {"circle centre", 760, 100, RGBA{255, 255, 0, 255}},
        {"circle rim", 797, 100, RGBA{255, 255, 0, 255}},
        {"outside the circle", 789, 129, black},
        {"line", 850, 100, RGBA{0, 255, 255, 255}},
        {"half-opacity square", 990, 100, RGBA{128, 128, 128, 255}},
    };
    expectPixels(frame, probes, 3);
    // Triangles and lines of the first node, triangles of the second.
    EXPECT_EQ(renderer()->getDrawnBatches(), 3);
}

TEST_F(DrawNodeTest, AnUnchangedNodeKeepsDrawingAndAClearedOneStops) {
    Scene* scene = Scene::create();
    DrawNode* node = DrawNode::create(2);
    ASSERT_NE(node, nullptr);
    node->drawSolidRect(Vec2(10, 10), Vec2(50, 50), kWhite);
    scene->addChild(node);
    expectPixel(frameOf(scene), 30, 30, RGBA{255, 255, 255, 255});
    _director->mainLoop();
    expectPixel(_view->lastFrame(), 30, 30, RGBA{255, 255, 255, 255});
    // Changed geometry reaches the GPU on the next frame.
    node->clear();
    node->drawSolidRect(Vec2(100, 10), Vec2(140, 50), kRed);
    _director->mainLoop();
    expectPixel(_view->lastFrame(), 30, 30, RGBA{0, 0, 0, 255});
    expectPixel(_view->lastFrame(), 120, 30, RGBA{255, 0, 0, 255});
}

}  // namespace
}  // namespace dk
