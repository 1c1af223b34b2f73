// The sprite batch node on a real context: atlas growth, atlas order through adding, sorting and
// removing, hidden sprites, the one command per frame, and the same picture as unbatched sprites.
#include "engine/scene/sprites/SpriteBatchNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/base/AutoreleasePool.h"
#include "engine/core/base/AutoreleasePoolManager.h"
#include "engine/core/base/RefPtr.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/renderer/TextureCache.h"
#include "engine/renderer/images/Image.h"
#include "engine/scene/Scene.h"
#include "engine/scene/sprites/Sprite.h"
#include "tests/engine/scene/SceneFrameTest.h"

namespace dk::test {
namespace {

// The fixture builds one disc texture at SetUp and shares it. `sprite()` makes a sprite of that
// texture with a given colour, and `batch()` makes a batch node over the same texture.
class SpriteBatchNodeTest : public SceneFrameTest {
protected:
    void SetUp() override {
        SceneFrameTest::SetUp();
        if (HasFatalFailure()) return;
        // At scale 1 the 16-pixel texture gives 16-point quads, as the quad checks after removal
        // expect.
        _director->setContentScaleFactor(1.0f);
        _texture = discTexture();
        ASSERT_NE(_texture, nullptr);
    }

    // 16 x 16: a disc whose colour runs across it, with a soft edge, on transparent pixels.
    Texture2D* discTexture() {
        std::vector<std::uint8_t> pixels(16 * 16 * 4, 0);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                // Alpha is 8 - d clamped to 0..1, where d is the distance from the centre (7.5,
                // 7.5). It is fully opaque within 7 and fades out by 8.
                const float d = std::hypot(float(x) - 7.5f, float(y) - 7.5f);
                const float alpha = std::fmax(0.0f, std::fmin(1.0f, 8.0f - d));
                std::uint8_t* p = &pixels[std::size_t((y * 16 + x) * 4)];
                // Red falls 12 per column (255 to 75), green rises 15 per row (0 to 225), and blue
                // stays 200. The data is straight alpha, which is why the batch blends
                // non-premultiplied.
                p[0] = std::uint8_t(255 - x * 12);
                p[1] = std::uint8_t(y * 15);
                p[2] = 200;
                p[3] = std::uint8_t(alpha * 255.0f);
            }
        }
        auto image = dk::RefPtr<Image>::adopt(new Image());
        EXPECT_TRUE(image->initWithRawData(pixels.data(), std::int64_t(pixels.size()), 16, 16, 8, false));
        Texture2D* texture = _director->getTextureCache()->addImage(image, "batch-disc");
        image = nullptr;
        return texture;
    }

    Sprite* sprite(const Color3B& colour = Color3B(255, 255, 255)) {
        Sprite* s = Sprite::createWithTexture(_texture);
        EXPECT_NE(s, nullptr);
        s->setColor(colour);
        return s;
    }
    SpriteBatchNode* batch(std::int64_t capacity = SpriteBatchNode::DEFAULT_CAPACITY) {
        SpriteBatchNode* b = SpriteBatchNode::createWithTexture(_texture, capacity);
        EXPECT_NE(b, nullptr);
        return b;
    }

    Texture2D* _texture = nullptr;
};

// The quad in atlas slot i carries sprite i's own colour (quads move with their sprites).
void expectAtlasFollowsSprites(SpriteBatchNode* b) {
    // The descendant list is in atlas order, so slot i belongs to entry i.
    const auto& list = b->getDescendants();
    ASSERT_EQ(b->getTextureAtlas()->getTotalQuads(), std::int64_t(list.size()));
    const V3F_C4B_T2F_Quad* quads = b->getTextureAtlas()->getQuads();
    for (std::size_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list[i]->getAtlasIndex(), std::int64_t(i));
        // Quads are matched by colour because the tests that use this helper give each sprite a
        // different colour.
        EXPECT_EQ(quads[i].topLeft.color, list[i]->getQuad().topLeft.color);
    }
}

TEST_F(SpriteBatchNodeTest, CapacityDefaultsTo29AndGrowsByAThird) {
    // A zero and a negative capacity both fall back to 29.
    for (std::int64_t given : {0, -5}) {
        SCOPED_TRACE(given);
        SpriteBatchNode* b = batch(given);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->getTextureAtlas()->getCapacity(), 29);
        EXPECT_EQ(b->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);
        EXPECT_EQ(b->getDescription(), "<SpriteBatchNode | tag = -1>");
    }
    SpriteBatchNode* b = batch(0);
    const struct {
        int sprites;
        std::int64_t capacity;
    } steps[] = {{29, 29}, {30, 40}, {40, 40}, {41, 54}, {55, 73}};
    int added = 0;
    // Each step matches (capacity + 1) x 4 / 3 rounded down: 30 x 4 / 3 = 40, 41 x 4 / 3 = 54 and
    // 55 x 4 / 3 = 73. The capacity grows only when a sprite no longer fits.
    for (const auto& step : steps) {
        while (added < step.sprites) {
            b->addChild(sprite());
            ++added;
        }
        EXPECT_EQ(b->getTextureAtlas()->getCapacity(), step.capacity) << step.sprites << " sprites";
        EXPECT_EQ(b->getTextureAtlas()->getTotalQuads(), step.sprites);
    }
    // A batch node cannot be made without a texture.
    EXPECT_EQ(SpriteBatchNode::createWithTexture(nullptr), nullptr);
}

TEST_F(SpriteBatchNodeTest, ASpriteJoinsWithItsChildrenDepthFirst) {
    SpriteBatchNode* b = batch();
    Sprite* parent = sprite();
    Sprite* first = sprite();
    Sprite* second = sprite();
    Sprite* grandchild = sprite();
    parent->addChild(first);
    parent->addChild(second);
    first->addChild(grandchild);
    b->addChild(parent);

    // A sprite and its subtree join depth first: the parent, then `first` with its grandchild,
    // then `second`.
    EXPECT_EQ(b->getDescendants(), (std::vector<Sprite*>{parent, first, grandchild, second}));
    for (Sprite* s : {parent, first, grandchild, second}) {
        EXPECT_EQ(s->getBatchNode(), b);
        EXPECT_EQ(s->getRenderMode(), Sprite::RenderMode::QUAD_BATCHNODE);
        EXPECT_EQ(s->getTextureAtlas(), b->getTextureAtlas());
    }
    EXPECT_EQ(parent->getAtlasIndex(), 0);
    EXPECT_EQ(first->getAtlasIndex(), 1);
    EXPECT_EQ(grandchild->getAtlasIndex(), 2);
    EXPECT_EQ(second->getAtlasIndex(), 3);
    // Joining marks the order dirty until the next sort.
    EXPECT_TRUE(b->isReorderChildDirty());
}

TEST_F(SpriteBatchNodeTest, SortingPutsNegativeChildrenBeforeTheirParent) {
    Scene* scene = Scene::create();
    _director->runWithScene(scene);
    SpriteBatchNode* b = batch();
    scene->addChild(b);
    Sprite* parent = sprite(Color3B(10, 0, 0));
    Sprite* above = sprite(Color3B(20, 0, 0));
    Sprite* below = sprite(Color3B(30, 0, 0));
    parent->addChild(above, 1);
    parent->addChild(below, -1);
    b->addChild(parent);
    ASSERT_EQ(b->getDescendants(), (std::vector<Sprite*>{parent, above, below}));

    b->sortChildren();
    // Children with negative z go before their parent and the rest after, so -1, then the parent,
    // then +1.
    EXPECT_EQ(b->getDescendants(), (std::vector<Sprite*>{below, parent, above}));
    expectAtlasFollowsSprites(b);
    EXPECT_FALSE(b->isReorderChildDirty());

    // A child added to a sprite already in the batch joins at the end and is sorted into place.
    Sprite* lowest = sprite(Color3B(40, 0, 0));
    // A sprite added to a batched parent joins the batch at once, but it is sorted only at the
    // next visit.
    parent->addChild(lowest, -2);
    EXPECT_EQ(lowest->getBatchNode(), b);
    EXPECT_TRUE(b->isReorderChildDirty());
    nextFrame();  // the visit sorts
    EXPECT_EQ(b->getDescendants(), (std::vector<Sprite*>{lowest, below, parent, above}));
    expectAtlasFollowsSprites(b);

    // Reordering inside a batched sprite re-sorts the batch too.
    parent->reorderChild(above, -3);
    EXPECT_TRUE(b->isReorderChildDirty());
    nextFrame();
    EXPECT_EQ(b->getDescendants(), (std::vector<Sprite*>{above, lowest, below, parent}));
    expectAtlasFollowsSprites(b);
}

TEST_F(SpriteBatchNodeTest, RemovingASpriteClosesTheGap) {
    SpriteBatchNode* b = batch();
    Sprite* s0 = sprite(Color3B(1, 0, 0));
    Sprite* s1 = sprite(Color3B(2, 0, 0));
    Sprite* s2 = sprite(Color3B(3, 0, 0));
    Sprite* s1child = sprite(Color3B(4, 0, 0));
    for (Sprite* s : {s0, s1, s2}) b->addChild(s);
    ASSERT_EQ(s1->getAtlasIndex(), 1);

    // The sprite after the removed one moves down a slot, so no gap is left.
    b->removeChild(s1, true);
    EXPECT_EQ(s2->getAtlasIndex(), 1);
    EXPECT_EQ(b->getTextureAtlas()->getTotalQuads(), 2);
    EXPECT_EQ(b->getDescendants(), (std::vector<Sprite*>{s0, s2}));
    EXPECT_EQ(s1->getAtlasIndex(), -1);
    EXPECT_EQ(s1->getBatchNode(), nullptr);
    EXPECT_EQ(s1->getRenderMode(), Sprite::RenderMode::QUAD);
    // Back on its own, its quad spans its texture rectangle again.
    EXPECT_FLOAT_EQ(s1->getQuad().bottomLeft.position.x, 0.0f);
    EXPECT_FLOAT_EQ(s1->getQuad().topRight.position.x, 16.0f);
    EXPECT_FLOAT_EQ(s1->getQuad().topRight.position.y, 16.0f);
    expectAtlasFollowsSprites(b);

    // A grandchild leaves through its batched parent, with its own subtree.
    Sprite* deeper = sprite(Color3B(5, 0, 0));
    s1child->addChild(deeper);
    s0->addChild(s1child);
    ASSERT_EQ(b->getDescendants().size(), 4u);
    // Removing a batched sprite takes its whole subtree out of the batch.
    s0->removeChild(s1child, true);
    EXPECT_EQ(b->getDescendants(), (std::vector<Sprite*>{s0, s2}));
    EXPECT_EQ(deeper->getBatchNode(), nullptr);
    expectAtlasFollowsSprites(b);

    // Removing a node that is not a child, or null, changes nothing.
    b->removeChild(s1child, true);
    b->removeChild(nullptr, true);
    EXPECT_EQ(b->getDescendants().size(), 2u);

    b->removeAllChildren();
    EXPECT_TRUE(b->getDescendants().empty());
    EXPECT_EQ(b->getTextureAtlas()->getTotalQuads(), 0);
    EXPECT_EQ(s0->getBatchNode(), nullptr);
    EXPECT_EQ(b->getChildCount(), 0u);
}

TEST_F(SpriteBatchNodeTest, ReorderingToTheSameZChangesNothing) {
    SpriteBatchNode* b = batch();
    Sprite* s = sprite();
    b->addChild(s, 3);
    b->sortChildren();
    ASSERT_FALSE(b->isReorderChildDirty());
    // Reordering to the current z leaves the dirty flag clear, while a new z sets it.
    b->reorderChild(s, 3);
    EXPECT_FALSE(b->isReorderChildDirty());
    b->reorderChild(s, 4);
    EXPECT_TRUE(b->isReorderChildDirty());
    EXPECT_EQ(s->getLocalZOrder(), 4);
}

TEST_F(SpriteBatchNodeTest, OnlyANonEmptyAtlasIssuesACommand) {
    SpriteBatchNode* b = batch();
    Renderer* r = renderer();
    const std::size_t before = r->getRenderQueue(0).size();
    // With an empty atlas, `draw` adds nothing to queue 0.
    b->draw(r, Mat4::IDENTITY, 0);
    EXPECT_EQ(r->getRenderQueue(0).size(), before);

    b->addChild(sprite());
    b->draw(r, Mat4::IDENTITY, 0);
    EXPECT_EQ(r->getRenderQueue(0).size(), before + 1);
    EXPECT_EQ(b->getBatchCommand().getTextureAtlas(), b->getTextureAtlas());
    EXPECT_EQ(b->getBatchCommand().getBlendType(), BlendFunc::ALPHA_NON_PREMULTIPLIED);
    // This renders the command queued by the non-empty draw.
    r->render();
}

TEST_F(SpriteBatchNodeTest, AHiddenSpriteKeepsItsSlotWithACollapsedQuad) {
    Scene* scene = Scene::create();
    _director->runWithScene(scene);
    SpriteBatchNode* b = batch();
    scene->addChild(b);
    Sprite* parent = sprite();
    Sprite* child = sprite();
    Sprite* grandchild = sprite();
    parent->addChild(child);
    child->addChild(grandchild);
    b->addChild(parent);
    parent->setAnchorPoint(Vec2(0, 0));
    parent->setPosition(100, 50);
    child->setAnchorPoint(Vec2(0, 0));
    child->setPosition(3, 4);
    grandchild->setAnchorPoint(Vec2(0, 0));
    grandchild->setScale(0.5f);
    nextFrame();

    // Each quad is in the batch's space: the parents' transforms are folded in.
    const V3F_C4B_T2F_Quad* quads = b->getTextureAtlas()->getQuads();
    auto expectSpan = [](const V3F_C4B_T2F_Quad& q, float left, float bottom, float right, float top) {
        EXPECT_FLOAT_EQ(q.bottomLeft.position.x, left);
        EXPECT_FLOAT_EQ(q.bottomLeft.position.y, bottom);
        EXPECT_FLOAT_EQ(q.topRight.position.x, right);
        EXPECT_FLOAT_EQ(q.topRight.position.y, top);
    };
    // The parent at (100, 50) spans 16 units. The child adds (3, 4). The grandchild at the child's
    // origin with scale 0.5 spans 8 units.
    expectSpan(quads[0], 100, 50, 116, 66);
    expectSpan(quads[1], 103, 54, 119, 70);
    expectSpan(quads[2], 103, 54, 111, 62);
    // The point (108, 58) lies inside all three quads.
    EXPECT_EQ(_view->lastFrame().at(108, 58).a, 255) << "drawn";

    // Hiding keeps the slot and the atlas size but zeroes the quad. The grandchild is hidden
    // through its ancestor.
    child->setVisible(false);
    nextFrame();
    EXPECT_EQ(b->getTextureAtlas()->getTotalQuads(), 3);
    EXPECT_EQ(child->getAtlasIndex(), 1);
    expectSpan(quads[0], 100, 50, 116, 66);
    // All four corners are zero, not just the two checked by `expectSpan`.
    for (int i : {1, 2}) {
        SCOPED_TRACE(i);
        expectSpan(quads[i], 0, 0, 0, 0);
        EXPECT_FLOAT_EQ(quads[i].topLeft.position.x, 0.0f);
        EXPECT_FLOAT_EQ(quads[i].bottomRight.position.y, 0.0f);
    }
    EXPECT_TRUE(child->shouldBeHidden());
    EXPECT_TRUE(grandchild->shouldBeHidden());

    child->setVisible(true);
    nextFrame();
    expectSpan(quads[1], 103, 54, 119, 70);
    expectSpan(quads[2], 103, 54, 111, 62);

    parent->setVisible(false);
    nextFrame();
    for (int i : {0, 1, 2}) expectSpan(quads[i], 0, 0, 0, 0);
    // With the root hidden, every quad collapses and the probed pixel shows the black background.
    EXPECT_EQ(_view->lastFrame().at(108, 58), (RGBA{0, 0, 0, 255})) << "nothing left to see";
}

TEST_F(SpriteBatchNodeTest, OnlySpritesJoinAndTheAtlasStopsAt16384) {
    SpriteBatchNode* b = batch();
    // Non-sprite children are refused through both `addChild` overloads.
    b->addChild(Node::create());
    b->addChild(Node::create(), 1, "node");
    EXPECT_EQ(b->getChildCount(), 0u);

    // Reserving the maximum up front means the loop below never triggers growth.
    b->reserveCapacity(TextureAtlas::kMaxCapacity);
    ASSERT_EQ(b->getTextureAtlas()->getCapacity(), TextureAtlas::kMaxCapacity);
    for (std::int64_t i = 0; i < TextureAtlas::kMaxCapacity; ++i) b->addChild(sprite());
    ASSERT_EQ(b->getTextureAtlas()->getTotalQuads(), TextureAtlas::kMaxCapacity);

    Sprite* extra = sprite();
    Sprite* extraChild = sprite();
    extra->addChild(extraChild);
    // With the atlas full, neither the sprite nor its child joins.
    b->addChild(extra);
    EXPECT_EQ(extra->getBatchNode(), nullptr);
    EXPECT_EQ(extraChild->getBatchNode(), nullptr);
    EXPECT_EQ(std::int64_t(b->getDescendants().size()), TextureAtlas::kMaxCapacity);
    b->sortChildren();  // the sprite without a slot takes no place in the order
    expectAtlasFollowsSprites(b);
    // Removing the sprite that never got a slot leaves the atlas as it was.
    b->removeChild(extra, true);
    EXPECT_EQ(b->getTextureAtlas()->getTotalQuads(), TextureAtlas::kMaxCapacity);
}

TEST_F(SpriteBatchNodeTest, QuadsOfSpritesThatAreNotChildren) {
    SpriteBatchNode* b = batch();
    Sprite* letters[3];
    for (int i = 0; i < 3; ++i) {
        letters[i] = sprite();
        letters[i]->setAnchorPoint(Vec2(0, 0));
        letters[i]->setPosition(20.0f * float(i), 5);
        // This places the sprite's quad at slot i without making the sprite a child.
        b->appendQuadOfSprite(letters[i], i);
    }
    EXPECT_EQ(b->getChildCount(), 0u);
    EXPECT_EQ(b->getTextureAtlas()->getTotalQuads(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(letters[i]->getBatchNode(), b);
        EXPECT_EQ(letters[i]->getAtlasIndex(), i);
        EXPECT_FLOAT_EQ(b->getTextureAtlas()->getQuads()[i].bottomLeft.position.x, 20.0f * float(i));
        // The top edge is at 5 + 16 = 21.
        EXPECT_FLOAT_EQ(b->getTextureAtlas()->getQuads()[i].topRight.position.y, 21.0f);
    }
    // An index past the capacity grows the atlas until it fits.
    SpriteBatchNode* far = batch();
    // Slot 40 needs 41 places. Growth from 29 goes to 40, which is still too small, then to (40 +
    // 1) x 4 / 3 = 54.
    far->appendQuadOfSprite(sprite(), 40);
    EXPECT_EQ(far->getTextureAtlas()->getCapacity(), 54);
}

TEST_F(SpriteBatchNodeTest, ASpriteOutlivingItsBatchLeavesIt) {
    Sprite* survivor = sprite();
    auto keepSurvivor = dk::retained(survivor);
    SpriteBatchNode* b = batch();
    auto keepB = dk::retained(b);
    b->addChild(survivor);
    // Only `keepB` now holds the batch. Clearing the pool drops the autorelease reference, so
    // resetting `keepB` destroys it.
    b->removeFromParent();
    AutoreleasePoolManager::getInstance()->getCurrentPool()->clear();
    keepB = nullptr;  // gone now; its children are released
    EXPECT_EQ(survivor->getParent(), nullptr);
    ASSERT_EQ(survivor->getBatchNode(), nullptr);
    ASSERT_EQ(survivor->getTextureAtlas(), nullptr);
    EXPECT_EQ(survivor->getRenderMode(), Sprite::RenderMode::QUAD);
    // These setters run after the batch and its atlas are gone; the sprite has been moved back to
    // QUAD mode.
    survivor->setColor(Color3B(1, 2, 3));  // would write into the freed atlas
    survivor->setPosition(4, 5);
}

// 100 sprites of one texture, each at its own integer place and colour: one draw call batched, and
// the very same picture as the same sprites drawn one by one.
TEST_F(SpriteBatchNodeTest, AHundredSpritesDrawOnceAndLookTheSame) {
    auto place = [this](Node* parent) {
        for (int i = 0; i < 100; ++i) {
            // Colours differ per sprite: sprite 0 is (255, 100, 0) and sprite 99 is (156, 199,
            // 198). Opacity runs from 155 to 254.
            Sprite* s = sprite(Color3B(std::uint8_t(255 - i), std::uint8_t(100 + i), std::uint8_t(i * 2)));
            s->setAnchorPoint(Vec2(0, 0));
            // A 10 x 10 grid with 40-unit spacing. At scale 2 each disc is 32 units wide, so no
            // two overlap.
            s->setPosition(float(60 + (i % 10) * 40), float(60 + (i / 10) * 40));
            s->setScale(2.0f);
            s->setOpacity(std::uint8_t(155 + i));
            // z cycles through 0, 1 and 2, so the batch has to sort its children.
            parent->addChild(s, i % 3);
        }
    };
    Scene* empty = Scene::create();
    _director->runWithScene(empty);
    nextFrame();
    nextFrame();
    // Batches drawn for the empty scene, so the comparison counts only what the batch adds.
    const std::int64_t baseline = renderer()->getDrawnBatches();

    Scene* plain = Scene::create();
    place(plain);
    _director->replaceScene(plain);
    nextFrame();
    nextFrame();
    const Frame unbatched = _view->lastFrame();
    ASSERT_FALSE(unbatched.empty());

    Scene* batched = Scene::create();
    SpriteBatchNode* b = batch();
    place(b);
    batched->addChild(b);
    _director->replaceScene(batched);
    nextFrame();
    nextFrame();
    EXPECT_EQ(renderer()->getDrawnBatches(), baseline + 1);
    // All 100 quads go in one batch, 6 indices each.
    EXPECT_EQ(renderer()->getDrawnVertices(), 100 * 6);
    const Frame& drawn = _view->lastFrame();
    ASSERT_EQ(drawn.pixels.size(), unbatched.pixels.size());
    EXPECT_TRUE(drawn.writePng("batch.png"));

    int differing = 0;
    for (int y = 0; y < drawn.height; ++y) {
        for (int x = 0; x < drawn.width; ++x) {
            // A pixel counts as different only if a channel is off by more than 2.
            if (!near(drawn.at(x, y), unbatched.at(x, y), 2)) ++differing;
        }
    }
    EXPECT_EQ(differing, 0);
    // Sprite 0 at (60, 60), scaled 2, spans 60..92, so (76, 76) is its centre.
    EXPECT_GT(drawn.at(76, 76).a, 0);
    EXPECT_NE(drawn.at(76, 76), (RGBA{0, 0, 0, 255})) << "a disc is drawn";
}

}  // namespace
}  // namespace dk::test
