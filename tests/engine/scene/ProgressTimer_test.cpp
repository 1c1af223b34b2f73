// The progress timer's geometry: clamping, the radial fan and the bar strip in alpha points, when
// it rebuilds and whose colour it takes. The sprite's quad spans (0, 0)-(100, 100), so a vertex
// position is its alpha point times 100.
#include "engine/scene/ProgressTimer.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/sprites/Sprite.h"
#include "tests/engine/scene/NodeTestSupport.h"

namespace dk::test {
namespace {

class ProgressTimerTest : public SceneGraphTest {
protected:
    void SetUp() override {
        sprite = Sprite::create();
        ASSERT_NE(sprite, nullptr);
        sprite->setTextureRect(Rect(0, 0, 100, 100));
        timer = ProgressTimer::create(sprite);
        ASSERT_NE(timer, nullptr);
    }

    // The timer's vertex positions, as alpha points.
    std::vector<Vec2> alphaPoints() const {
        std::vector<Vec2> points;
        for (int i = 0; i < timer->getVertexCount(); ++i) points.push_back(timer->getVertexData()[i].vertices / 100.0f);
        return points;
    }
    void expectAlphaPoints(const std::vector<Vec2>& expected) const {
        const std::vector<Vec2> got = alphaPoints();
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x, expected[i].x, 1e-5f) << "vertex " << i;
            EXPECT_NEAR(got[i].y, expected[i].y, 1e-5f) << "vertex " << i;
        }
    }

    Sprite* sprite = nullptr;
    ProgressTimer* timer = nullptr;
};

TEST_F(ProgressTimerTest, StartsAsAnEmptyRadialTimerOverTheSprite) {
    EXPECT_EQ(timer->getType(), ProgressTimer::Type::RADIAL);
    EXPECT_EQ(timer->getPercentage(), 0.0f);
    EXPECT_EQ(timer->getMidpoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(timer->getBarChangeRate(), Vec2(1.0f, 1.0f));
    EXPECT_EQ(timer->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(timer->getContentSize(), Size(100, 100));
    EXPECT_EQ(timer->getSprite(), sprite);
    EXPECT_EQ(sprite->getParent(), nullptr) << "the sprite is read, not shown as a child";
    // Nothing to draw until the percentage first changes.
    EXPECT_EQ(timer->getVertexData(), nullptr);
    EXPECT_EQ(timer->getVertexCount(), 0);

    EXPECT_EQ(ProgressTimer::create(nullptr), nullptr);
}

TEST_F(ProgressTimerTest, PercentageIsClampedAndTheSameValueRebuildsNothing) {
    const struct { float given, stored; } cases[] = {{150.0f, 100.0f}, {-5.0f, 0.0f}, {42.5f, 42.5f}, {100.0f, 100.0f}};
    for (const auto& c : cases) {
        timer->setPercentage(c.given);
        EXPECT_EQ(timer->getPercentage(), c.stored) << c.given;
    }

    timer->setPercentage(50.0f);
    ASSERT_EQ(timer->getVertexData()[0].colors, Color4B(255, 255, 255, 255));
    // The sprite changes behind the timer's back: only a rebuild would pick its new colour up.
    sprite->setColor(Color3B(255, 0, 0));
    timer->setPercentage(50.0f);
    EXPECT_EQ(timer->getVertexData()[0].colors, Color4B(255, 255, 255, 255));
    timer->setPercentage(50.5f);
    EXPECT_EQ(timer->getVertexData()[0].colors, Color4B(255, 0, 0, 255));
}

TEST_F(ProgressTimerTest, RadialFanSweepsClockwiseFromTheTopMiddle) {
    const Vec2 centre(0.5f, 0.5f), top(0.5f, 1.0f);
    const struct {
        float percentage;
        std::vector<Vec2> fan;
    } cases[] = {
        {25.0f, {centre, top, {1, 1}, {1, 0.5f}}},
        // The ray runs through the top-right corner: edge 0 (the top) wins the tie with edge 1.
        {12.5f, {centre, top, {1, 1}}},
        {50.0f, {centre, top, {1, 1}, {1, 0}, {0.5f, 0}}},
        {75.0f, {centre, top, {1, 1}, {1, 0}, {0, 0}, {0, 0.5f}}},
        {100.0f, {centre, top, {1, 1}, {1, 0}, {0, 0}, {0, 1}, top}},
        // Back to nothing: a degenerate triangle.
        {0.0f, {centre, top, top}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.percentage);
        timer->setPercentage(c.percentage);
        EXPECT_EQ(timer->getVertexCount(), int(c.fan.size()));
        expectAlphaPoints(c.fan);
    }
}

TEST_F(ProgressTimerTest, RadialKeepsItsArrayWhileTheVertexCountStays) {
    timer->setPercentage(20.0f);
    const V2F_C4B_T2F* first = timer->getVertexData();
    timer->setPercentage(30.0f);  // still centre, top middle, one corner and the sweep point
    EXPECT_EQ(timer->getVertexData(), first);
    expectAlphaPoints({{0.5f, 0.5f}, {0.5f, 1}, {1, 1}, {1, 0.5f - 0.5f * 0.32491970f}});

    // Off centre: the fan is built around the midpoint from scratch at the next change of shape.
    timer->setMidpoint(Vec2(0.0f, 0.0f));
    timer->setPercentage(100.0f);
    expectAlphaPoints({{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}, {0, 1}, {0, 1}});
    timer->setMidpoint(Vec2(-3.0f, 7.0f));
    EXPECT_EQ(timer->getMidpoint(), Vec2(0.0f, 1.0f));
}

TEST_F(ProgressTimerTest, BarGrowsOutOfTheMidpointAtTheChangeRate) {
    const struct {
        Vec2 rate, midpoint;
        float percentage;
        Vec2 min, max;
    } cases[] = {
        // What sticks out below 0 is moved to the other side.
        {{1, 1}, {0, 0}, 50.0f, {0, 0}, {0.5f, 0.5f}},
        // Full width, growing down from the top edge.
        {{0, 1}, {0.5f, 1}, 25.0f, {0, 0.75f}, {1, 1}},
        {{0, 1}, {0.5f, 1}, 100.0f, {0, 0}, {1, 1}},
        // The clean-shot wipe: full height, opening sideways from the middle.
        {{1, 0}, {0.5f, 0.5f}, 50.0f, {0.25f, 0}, {0.75f, 1}},
        {{1, 1}, {1, 1}, 50.0f, {0.5f, 0.5f}, {1, 1}},
        {{1, 1}, {0.5f, 0.5f}, 0.0f, {0.5f, 0.5f}, {0.5f, 0.5f}},
    };
    timer->setType(ProgressTimer::Type::BAR);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "rate " << c.rate.x << "," << c.rate.y << " midpoint " << c.midpoint.x << ","
                                        << c.midpoint.y << " at " << c.percentage);
        timer->setBarChangeRate(c.rate);
        timer->setMidpoint(c.midpoint);
        timer->setPercentage(c.percentage == 0.0f ? 1.0f : 0.0f);  // force a rebuild
        timer->setPercentage(c.percentage);
        EXPECT_EQ(timer->getVertexCount(), 4);
        // A triangle strip: top left, bottom left, top right, bottom right.
        expectAlphaPoints({{c.min.x, c.max.y}, {c.min.x, c.min.y}, {c.max.x, c.max.y}, {c.max.x, c.min.y}});
    }
}

TEST_F(ProgressTimerTest, ChangingTheTypeDropsTheGeometryUntilThePercentageMoves) {
    timer->setPercentage(40.0f);
    ASSERT_NE(timer->getVertexData(), nullptr);
    timer->setType(ProgressTimer::Type::BAR);
    EXPECT_EQ(timer->getVertexData(), nullptr);
    EXPECT_EQ(timer->getVertexCount(), 0);
    timer->setPercentage(40.0f);
    EXPECT_EQ(timer->getVertexData(), nullptr) << "the same percentage rebuilds nothing";
    timer->setType(ProgressTimer::Type::BAR);  // unchanged: nothing happens
    timer->setPercentage(41.0f);
    EXPECT_EQ(timer->getVertexCount(), 4);
}

TEST_F(ProgressTimerTest, ANewSpriteRebuildsExistingGeometry) {
    Sprite* wide = Sprite::create();
    wide->setTextureRect(Rect(0, 0, 200, 50));
    timer->setSprite(wide);
    EXPECT_EQ(timer->getContentSize(), Size(200, 50));
    EXPECT_EQ(timer->getVertexData(), nullptr) << "no geometry yet, none built";

    timer->setPercentage(25.0f);
    timer->setSprite(sprite);
    ASSERT_EQ(timer->getVertexCount(), 4);
    EXPECT_EQ(timer->getVertexData()[3].vertices, Vec2(100, 50));
    EXPECT_EQ(sprite->getReferenceCount(), 2u) << "held by the timer and the autorelease pool";
}

TEST_F(ProgressTimerTest, ColourAndOpacityAreTheSpritesNotTheParents) {
    Node* parent = Node::create();
    parent->setOpacityCascading(true);
    parent->setColorCascading(true);
    parent->addChild(timer);
    timer->setPercentage(60.0f);
    parent->setOpacity(0);
    parent->setColor(Color3B(0, 0, 255));
    for (int i = 0; i < timer->getVertexCount(); ++i) {
        EXPECT_EQ(timer->getVertexData()[i].colors, Color4B(255, 255, 255, 255)) << "vertex " << i;
    }

    timer->setOpacity(128);
    timer->setColor(Color3B(10, 20, 30));
    EXPECT_EQ(timer->getOpacity(), 128);
    EXPECT_EQ(sprite->getOpacity(), 128);
    EXPECT_EQ(timer->getColor(), Color3B(10, 20, 30));
    const Color4B expected = sprite->getQuad().topLeft.color;
    EXPECT_EQ(expected.a, 128);
    for (int i = 0; i < timer->getVertexCount(); ++i) EXPECT_EQ(timer->getVertexData()[i].colors, expected);
}

}  // namespace
}  // namespace dk::test
