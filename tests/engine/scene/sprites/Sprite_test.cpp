// Sprite state and geometry that do not depend on a texture's pixels: vertex positions, stretching,
// the nine-slice mesh, the polygon flip, frames, batching bookkeeping.
#include "engine/scene/sprites/Sprite.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Director.h"
#include "engine/scene/sprites/Animation.h"
#include "engine/scene/sprites/AnimationCache.h"
#include "engine/scene/sprites/SpriteFrame.h"
#include "engine/scene/sprites/SpriteFrameCache.h"

namespace dk::test {
namespace {

// x1 and x2 are the quad's left and right edges, y1 and y2 its bottom and top edges, all in the
// sprite's local space.
struct Span {
    float x1, x2, y1, y2;
};

Span quadSpan(const Sprite* sprite) {
    const V3F_C4B_T2F_Quad& q = sprite->getQuad();
    return {q.bottomLeft.position.x, q.topRight.position.x, q.bottomLeft.position.y, q.topRight.position.y};
}

// Checks all four corners, not only the two that quadSpan reads.
void expectSpan(const Sprite* sprite, Span expected) {
    const Span s = quadSpan(sprite);
    EXPECT_FLOAT_EQ(s.x1, expected.x1);
    EXPECT_FLOAT_EQ(s.x2, expected.x2);
    EXPECT_FLOAT_EQ(s.y1, expected.y1);
    EXPECT_FLOAT_EQ(s.y2, expected.y2);
    // The other two corners follow.
    const V3F_C4B_T2F_Quad& q = sprite->getQuad();
    EXPECT_FLOAT_EQ(q.bottomRight.position.x, expected.x2);
    EXPECT_FLOAT_EQ(q.bottomRight.position.y, expected.y1);
    EXPECT_FLOAT_EQ(q.topLeft.position.x, expected.x1);
    EXPECT_FLOAT_EQ(q.topLeft.position.y, expected.y2);
}

// The x of the 4 grid columns and y of the 4 grid rows of a nine-slice mesh.
void expectGrid(const Sprite* sprite, const float (&xs)[4], const float (&ys)[4]) {
    const PolygonInfo& poly = sprite->getPolygonInfo();
    ASSERT_EQ(poly.triangles.vertCount, 16);
    ASSERT_EQ(poly.triangles.indexCount, 54);
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            SCOPED_TRACE("row " + std::to_string(row) + " column " + std::to_string(col));
            EXPECT_FLOAT_EQ(poly.triangles.verts[4 * row + col].position.x, xs[col]);
            EXPECT_FLOAT_EQ(poly.triangles.verts[4 * row + col].position.y, ys[row]);
        }
    }
}

class SpriteTest : public ::testing::Test {
protected:
    // Destroying both caches keeps frames and animations from leaking into the next test.
    void TearDown() override {
        SpriteFrameCache::destroyInstance();
        AnimationCache::destroyInstance();
    }
    // A frame with no texture and no rotation, enough for geometry that does not read pixels.
    static SpriteFrame* frame(const Rect& rect, const Vec2& offset, const Size& untrimmed) {
        return SpriteFrame::createWithTexture(nullptr, rect, false, offset, untrimmed);
    }
};

TEST_F(SpriteTest, ANewSpriteIsAnUnbatchedQuad) {
    Sprite* sprite = Sprite::create();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getRenderMode(), Sprite::RenderMode::QUAD);
    EXPECT_TRUE(sprite->getTextureRect().equals(Rect()));
    EXPECT_TRUE(sprite->getAnchorPoint().equals(Vec2(0.5f, 0.5f)));
    EXPECT_EQ(sprite->getAtlasIndex(), -1);
    EXPECT_EQ(sprite->getBatchNode(), nullptr);
    EXPECT_TRUE(sprite->isDirty());
    EXPECT_EQ(sprite->getQuad().topLeft.color, Color4B(255, 255, 255, 255));
    EXPECT_EQ(sprite->getPolygonInfo().triangles.vertCount, 4);
    EXPECT_EQ(sprite->getPolygonInfo().triangles.indexCount, 6);
}

TEST_F(SpriteTest, TrimmedFrameIsCentredAndStretchedWithTheContentSize) {
    // A 60 x 40 rect trimmed from a 100 x 100 image, offset (5, -3): it starts at x = (100 - 60) /
    // 2 + 5 = 25 and y = (100 - 40) / 2 - 3 = 27.
    Sprite* sprite = Sprite::createWithSpriteFrame(frame(Rect(0, 0, 60, 40), Vec2(5, -3), Size(100, 100)));
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->getContentSize().equals(Size(100, 100)));
    EXPECT_TRUE(sprite->getOffsetPosition().equals(Vec2(25, 27)));
    expectSpan(sprite, {25, 85, 27, 67});

    sprite->setContentSize(Size(200, 200));
    // 200 / 100 = 2 on each axis, so every edge of the quad doubles.
    EXPECT_TRUE(sprite->getStretchFactor().equals(Vec2(2, 2)));
    expectSpan(sprite, {50, 170, 54, 134});

    // Flipped, the horizontal offset is mirrored.
    sprite->setContentSize(Size(100, 100));
    sprite->setFlippedX(true);
    // The x offset changes sign: (100 - 60) / 2 - 5 = 15.
    EXPECT_TRUE(sprite->getOffsetPosition().equals(Vec2(15, 27)));
    expectSpan(sprite, {15, 75, 27, 67});
}

TEST_F(SpriteTest, AZeroUntrimmedSizeStretchesToNothing) {
    Sprite* sprite = Sprite::create();
    // An untrimmed size of zero gives a stretch of 0 rather than a division by zero, and the quad
    // collapses to the origin.
    sprite->setTextureRect(Rect(0, 0, 10, 10), false, Size(0, 0));
    sprite->setContentSize(Size(50, 50));
    EXPECT_FLOAT_EQ(sprite->getStretchFactor().x, 0.0f);
    EXPECT_FLOAT_EQ(sprite->getStretchFactor().y, 0.0f);
    expectSpan(sprite, {0, 0, 0, 0});
}

TEST_F(SpriteTest, NineSliceStretchesOnlyTheCentre) {
    Sprite* sprite = Sprite::create();
    sprite->setTextureRect(Rect(0, 0, 30, 30));
    const float third = 1.0f / 3.0f;
    // Thirds of a 30 x 30 rect: 10-point borders around a 10 x 10 centre.
    sprite->setCenterRectNormalized(Rect(third, third, third, third));
    EXPECT_EQ(sprite->getRenderMode(), Sprite::RenderMode::SLICE9);

    sprite->setContentSize(Size(90, 60));
    // At 90 x 60 the centre becomes 90 - 20 = 70 wide (70 / 10 = 7) and 60 - 20 = 40 high (40 / 10
    // = 4).
    EXPECT_FLOAT_EQ(sprite->getStretchFactor().x, 7.0f);
    EXPECT_FLOAT_EQ(sprite->getStretchFactor().y, 4.0f);
    expectGrid(sprite, {0, 10, 80, 90}, {0, 10, 50, 60});

    // Too narrow for both borders: they share the width and the centre vanishes.
    sprite->setContentSize(Size(15, 60));
    EXPECT_FLOAT_EQ(sprite->getStretchFactor().x, 0.0f);
    expectGrid(sprite, {0, 7.5f, 7.5f, 15}, {0, 10, 50, 60});

    // Flipped: the texture's left border is drawn on the right, the grid stays in place.
    sprite->setContentSize(Size(90, 60));
    sprite->setFlippedX(true);
    expectGrid(sprite, {0, 10, 80, 90}, {0, 10, 50, 60});

    // The index list: cell 0's two triangles, then cell 8's.
    const unsigned short* idx = sprite->getPolygonInfo().triangles.indices;
    const unsigned short first[6] = {4, 0, 5, 1, 5, 0};
    const unsigned short last[6] = {14, 10, 15, 11, 15, 10};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(idx[i], first[i]);
        EXPECT_EQ(idx[48 + i], last[i]);
    }

    // A centre covering the whole rect leaves nothing to slice, so the sprite falls back to a
    // plain quad.
    sprite->setCenterRectNormalized(Rect(0, 0, 1, 1));
    EXPECT_EQ(sprite->getRenderMode(), Sprite::RenderMode::QUAD);
    EXPECT_EQ(sprite->getPolygonInfo().triangles.vertCount, 4);
}

TEST_F(SpriteTest, CentreRectangleIsGivenFromTheTopAndKeptFromTheBottom) {
    Sprite* sprite = Sprite::create();
    sprite->setTextureRect(Rect(0, 0, 100, 100));
    // y is measured from the top: the centre starts 0.1 below the top edge and is 0.3 high.
    sprite->setCenterRectNormalized(Rect(0.25f, 0.1f, 0.5f, 0.3f));
    const Rect back = sprite->getCenterRectNormalized();
    EXPECT_FLOAT_EQ(back.origin.x, 0.25f);
    EXPECT_FLOAT_EQ(back.origin.y, 0.1f);
    EXPECT_FLOAT_EQ(back.size.width, 0.5f);
    EXPECT_FLOAT_EQ(back.size.height, 0.3f);
    // Kept as (0.25, 0.6, 0.5, 0.3): the bottom row is 60 high, the top one 10.
    expectGrid(sprite, {0, 25, 75, 100}, {0, 60, 90, 100});

    // In points, and again counted from the top: 0.1 * 100 = 10 and 0.3 * 100 = 30.
    const Rect inPoints = sprite->getCenterRect();
    EXPECT_FLOAT_EQ(inPoints.origin.y, 10.0f);
    EXPECT_FLOAT_EQ(inPoints.size.height, 30.0f);
    // Points in, points out: converting to fractions and back may lose a little precision, hence
    // the 1e-4 tolerance.
    sprite->setCenterRect(Rect(10, 20, 30, 40));
    const Rect again = sprite->getCenterRect();
    EXPECT_NEAR(again.origin.x, 10.0f, 1e-4f);
    EXPECT_NEAR(again.origin.y, 20.0f, 1e-4f);
    EXPECT_NEAR(again.size.width, 30.0f, 1e-4f);
    EXPECT_NEAR(again.size.height, 40.0f, 1e-4f);

    Sprite* empty = Sprite::create();
    empty->setCenterRect(Rect(1, 1, 1, 1));
    EXPECT_EQ(empty->getRenderMode(), Sprite::RenderMode::QUAD) << "no untrimmed size, nothing to slice";
}

TEST_F(SpriteTest, PolygonFramesFlipTheirVerticesInPlace) {
    SpriteFrame* f = frame(Rect(0, 0, 100, 50), Vec2(), Size(100, 50));
    V3F_C4B_T2F verts[3];
    verts[0].position = Vec3(10, 0, 0);
    verts[1].position = Vec3(60, 0, 0);
    verts[2].position = Vec3(10, 50, 0);
    unsigned short indices[3] = {0, 1, 2};
    PolygonInfo borrowed;
    // The PolygonInfo points at the stack arrays verts and indices: three vertices and three
    // indices.
    borrowed.setTriangles({verts, indices, 3, 3});
    f->setPolygonInfo(borrowed);

    Sprite* sprite = Sprite::createWithSpriteFrame(f);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getRenderMode(), Sprite::RenderMode::POLYGON);
    ASSERT_EQ(sprite->getPolygonInfo().triangles.vertCount, 3);
    EXPECT_NE(sprite->getPolygonInfo().triangles.verts, f->getPolygonInfo().triangles.verts) << "a copy";
    sprite->setFlippedX(true);
    // Mirrored about the 100-wide rect: 100 - 10 = 90 and 100 - 60 = 40.
    EXPECT_FLOAT_EQ(sprite->getPolygonInfo().triangles.verts[0].position.x, 90.0f);
    EXPECT_FLOAT_EQ(sprite->getPolygonInfo().triangles.verts[1].position.x, 40.0f);
    sprite->setFlippedX(false);
    EXPECT_FLOAT_EQ(sprite->getPolygonInfo().triangles.verts[0].position.x, 10.0f);

    sprite->setCenterRectNormalized(Rect(0.25f, 0.25f, 0.5f, 0.5f));
    EXPECT_EQ(sprite->getRenderMode(), Sprite::RenderMode::POLYGON) << "polygons take no centre";

    // A plain frame shown next is a quad again, not the polygon left over.
    Sprite* animated = Sprite::createWithSpriteFrame(f);
    // A plain frame set on a polygon sprite switches it back to a 4-vertex quad over the new 20 x
    // 10 rect.
    animated->setSpriteFrame(frame(Rect(0, 0, 20, 10), Vec2(), Size(20, 10)));
    EXPECT_EQ(animated->getRenderMode(), Sprite::RenderMode::QUAD);
    EXPECT_EQ(animated->getPolygonInfo().triangles.vertCount, 4);
    expectSpan(animated, {0, 20, 0, 10});

    // Detaching from a batch node also resets the render mode, the atlas index and the mesh to a
    // plain quad.
    sprite->setBatchNode(nullptr);
    EXPECT_EQ(sprite->getRenderMode(), Sprite::RenderMode::QUAD);
    EXPECT_EQ(sprite->getAtlasIndex(), -1);
    EXPECT_EQ(sprite->getPolygonInfo().triangles.vertCount, 4);
}

TEST_F(SpriteTest, AFramesAnchorIsKept) {
    SpriteFrame* anchored = frame(Rect(0, 0, 10, 10), Vec2(), Size(10, 10));
    anchored->setAnchorPoint(Vec2(0.1f, 0.9f));
    EXPECT_TRUE(Sprite::createWithSpriteFrame(anchored)->getAnchorPoint().equals(Vec2(0.1f, 0.9f)));
    SpriteFrame* plain = frame(Rect(0, 0, 10, 10), Vec2(), Size(10, 10));
    EXPECT_TRUE(Sprite::createWithSpriteFrame(plain)->getAnchorPoint().equals(Vec2(0.5f, 0.5f)));
    // A null frame gives no sprite.
    EXPECT_EQ(Sprite::createWithSpriteFrame(nullptr), nullptr);
}

TEST_F(SpriteTest, ShownFramesAndTheFrameOfWhatIsShown) {
    SpriteFrame* f = frame(Rect(2, 3, 10, 12), Vec2(1, -1), Size(14, 14));
    Sprite* sprite = Sprite::createWithSpriteFrame(f);
    EXPECT_EQ(sprite->getSpriteFrame(), f);
    EXPECT_TRUE(sprite->isFrameDisplayed(f));
    // Same rect and untrimmed size, but a different offset, so this frame does not count as
    // displayed.
    EXPECT_FALSE(sprite->isFrameDisplayed(frame(Rect(2, 3, 10, 12), Vec2(0, 0), Size(14, 14))));

    Sprite* plain = Sprite::create();
    plain->setTextureRect(Rect(4, 5, 6, 7));
    // Built from the current texture rect each time it is asked for, so two calls return different
    // objects.
    SpriteFrame* described = plain->getSpriteFrame();
    ASSERT_NE(described, nullptr);
    EXPECT_TRUE(described->getRect().equals(Rect(4, 5, 6, 7)));
    EXPECT_NE(plain->getSpriteFrame(), described) << "not kept by the sprite";
}

TEST_F(SpriteTest, NamesThatYieldNoFrameLeaveTheSpriteAsItIs) {
    SpriteFrame* f = frame(Rect(0, 0, 8, 8), Vec2(), Size(8, 8));
    Sprite* sprite = Sprite::createWithSpriteFrame(f);

    ::testing::internal::CaptureStdout();
    EXPECT_EQ(Sprite::createWithSpriteFrameName("nowhere.png"), nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << "an unknown name at creation is silent";

    ::testing::internal::CaptureStdout();
    // The second identical call adds no second line to the output, and a null frame prints
    // nothing.
    sprite->setSpriteFrame("missing.png");
    sprite->setSpriteFrame("missing.png");
    sprite->setSpriteFrame(nullptr);
    sprite->setDisplayFrameWithAnimationName("no-such-animation", 0);
    // The walk animation has a single frame, at index 0, so indices 1 and -1 are out of range.
    Animation* walk = Animation::createWithSpriteFrames(Vector<SpriteFrame*>(), 0.1f, 1);
    walk->getFrames().pushBack(AnimationFrame::create(f, 1, ValueMap()));
    AnimationCache::getInstance()->addAnimation(walk, "walk");
    sprite->setDisplayFrameWithAnimationName("walk", 1);
    sprite->setDisplayFrameWithAnimationName("walk", 1);
    sprite->setDisplayFrameWithAnimationName("walk", -1);
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(output,
              "Sprite: no sprite frame named 'missing.png'\n"
              "Sprite: no animation named 'no-such-animation'\n"
              "Sprite: no frame in the animation named 'walk #1'\n"
              "Sprite: no frame in the animation named 'walk #-1'\n");
    EXPECT_EQ(sprite->getSpriteFrame(), f);
    EXPECT_TRUE(sprite->getTextureRect().equals(Rect(0, 0, 8, 8)));

    SpriteFrame* other = frame(Rect(1, 1, 4, 4), Vec2(), Size(4, 4));
    // With a second frame added, index 1 now exists and is shown.
    walk->getFrames().pushBack(AnimationFrame::create(other, 1, ValueMap()));
    sprite->setDisplayFrameWithAnimationName("walk", 1);
    EXPECT_EQ(sprite->getSpriteFrame(), other);
}

TEST_F(SpriteTest, TransformChangesMarkTheSpriteAndItsChildrenDirty) {
    Sprite* parent = Sprite::create();
    Sprite* child = Sprite::create();
    parent->addChild(child);
    // A null child is ignored, so the count stays at 1.
    parent->addChild(nullptr, 0, 0);
    EXPECT_EQ(parent->getChildCount(), 1u);
    // Clearing the parent does not clear the child, which has to be cleared on its own.
    parent->setDirtyRecursively(false);
    EXPECT_TRUE(child->isDirty()) << "children are always marked";
    child->setDirtyRecursively(false);
    EXPECT_FALSE(parent->isDirty());
    EXPECT_FALSE(child->isDirty());
    // Moving the parent marks both the parent and its child dirty again.
    parent->setPosition(5, 5);
    EXPECT_TRUE(parent->isDirty());
    EXPECT_TRUE(child->isDirty());
}

}  // namespace
}  // namespace dk::test
