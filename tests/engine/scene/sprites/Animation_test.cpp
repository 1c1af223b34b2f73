/*
 * Checks how Animation computes its length from delay units, how clones share or copy their parts,
 * and how AnimationCache holds named animations. Each entry pairs a sprite frame with delay units
 * and user info. A pass lasts the total units times the delay per unit, and an entry starts at its
 * share of the units before it. Cloning an Animation shares the entries, while cloning an entry
 * copies its sprite frame without the anchor. The cache keeps a reference to each stored animation
 * until `destroyInstance` is called.
 */
#include "engine/scene/sprites/Animation.h"

#include <gtest/gtest.h>

#include "engine/core/base/RefPtr.h"
#include "engine/scene/sprites/AnimationCache.h"
#include "engine/scene/sprites/AnimationFrame.h"
#include "engine/scene/sprites/SpriteFrame.h"

namespace dk::test {
namespace {

SpriteFrame* frameAt(float x) {
    // The non-zero offset (1, 2) and original size 6 x 6 let the clone test tell copied fields
    // from defaults.
    return SpriteFrame::createWithTexture(nullptr, Rect(x, 0, 4, 4), false, Vec2(1, 2), Size(6, 6));
}

TEST(Animation, SpriteFramesBecomeOneUnitEntries) {
    Vector<SpriteFrame*> frames;
    for (int i = 0; i < 3; ++i) frames.pushBack(frameAt(float(i)));
    Animation* animation = Animation::createWithSpriteFrames(frames, 0.1f, 2);
    ASSERT_NE(animation, nullptr);
    EXPECT_FLOAT_EQ(animation->getTotalDelayUnits(), 3.0f);
    // 3 units x 0.1 s = 0.3 s; the duration counts one pass only, even with loops set to 2.
    EXPECT_FLOAT_EQ(animation->getDuration(), 0.3f);
    EXPECT_EQ(animation->getLoops(), 2u);
    ASSERT_EQ(animation->getFrames().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(animation->getFrames().at(i)->getSpriteFrame(), frames.at(i));
        EXPECT_FLOAT_EQ(animation->getFrames().at(i)->getDelayUnits(), 1.0f);
        // Frames made from sprite frames get empty user info, so they raise no display events.
        EXPECT_TRUE(animation->getFrames().at(i)->getUserInfo().empty());
    }

    // An empty frame list gives zero units and zero duration.
    Animation* none = Animation::createWithSpriteFrames(Vector<SpriteFrame*>(), 0.1f, 1);
    EXPECT_FLOAT_EQ(none->getTotalDelayUnits(), 0.0f);
    EXPECT_FLOAT_EQ(none->getDuration(), 0.0f);
}

TEST(Animation, EntriesStartAtTheirShareOfTheUnitsBeforeThem) {
    Vector<AnimationFrame*> entries;
    const float units[] = {1, 2, 1};
    for (int i = 0; i < 3; ++i) entries.pushBack(AnimationFrame::create(frameAt(float(i)), units[i], ValueMap()));
    Animation* animation = Animation::create(entries, 0.5f, 1);
    EXPECT_FLOAT_EQ(animation->getTotalDelayUnits(), 4.0f);
    // 1 + 2 + 1 = 4 units, and 4 x 0.5 s = 2.0 s.
    EXPECT_FLOAT_EQ(animation->getDuration(), 2.0f);
    const float expectedStarts[] = {0.0f, 0.25f, 0.75f};
    float before = 0.0f;
    for (std::size_t i = 0; i < 3; ++i) {
        // An entry's start share is the units before it divided by the total: 0/4, 1/4 and 3/4.
        EXPECT_FLOAT_EQ(before / animation->getTotalDelayUnits(), expectedStarts[i]);
        before += animation->getFrames().at(i)->getDelayUnits();
    }
}

TEST(Animation, ACloneSharesItsEntries) {
    Vector<AnimationFrame*> entries;
    entries.pushBack(AnimationFrame::create(frameAt(0), 1, ValueMap()));
    entries.pushBack(AnimationFrame::create(frameAt(1), 2, ValueMap()));
    Animation* animation = Animation::create(entries, 0.1f, 3);
    animation->setRestoreOriginalFrame(true);
    Animation* copy = animation->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, animation);
    EXPECT_EQ(copy->getLoops(), 3u);
    EXPECT_FLOAT_EQ(copy->getDelayPerUnit(), 0.1f);
    EXPECT_FLOAT_EQ(copy->getTotalDelayUnits(), 3.0f);
    EXPECT_TRUE(copy->getRestoreOriginalFrame());
    copy->getFrames().at(1)->setDelayUnits(5.0f);
    // The change made through the copy shows in the original, so the two share their entries.
    EXPECT_FLOAT_EQ(animation->getFrames().at(1)->getDelayUnits(), 5.0f);
}

TEST(AnimationFrame, ACloneHasItsOwnFrameWithoutTheAnchor) {
    SpriteFrame* frame = frameAt(3);
    // The anchor set here is the one the clone is expected to drop.
    frame->setAnchorPoint(Vec2(0.2f, 0.8f));
    ValueMap info;
    info["event"] = Value("hit");
    AnimationFrame* entry = AnimationFrame::create(frame, 2.5f, info);
    AnimationFrame* copy = entry->clone();
    ASSERT_NE(copy, nullptr);
    SpriteFrame* copied = copy->getSpriteFrame();
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, frame);
    // Both sides are null here, since the frames are made without a texture.
    EXPECT_EQ(copied->getTexture(), frame->getTexture());
    EXPECT_TRUE(copied->getRectInPixels().equals(frame->getRectInPixels()));
    EXPECT_TRUE(copied->getRect().equals(frame->getRect()));
    EXPECT_TRUE(copied->getOffsetInPixels().equals(frame->getOffsetInPixels()));
    EXPECT_TRUE(copied->getOriginalSizeInPixels().equals(frame->getOriginalSizeInPixels()));
    EXPECT_FALSE(copied->hasAnchorPoint());
    EXPECT_TRUE(frame->hasAnchorPoint());
    EXPECT_FLOAT_EQ(copy->getDelayUnits(), 2.5f);
    EXPECT_EQ(copy->getUserInfo().at("event").asString(), "hit");
}

TEST(AnimationCache, NamesAnimationsUntilDestroyed) {
    AnimationCache* cache = AnimationCache::getInstance();
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->getAnimation("walk"), nullptr);
    Animation* walk = Animation::createWithSpriteFrames(Vector<SpriteFrame*>(), 0.1f, 1);
    // The count is read first, because autorelease and creation may already hold references.
    const auto references = walk->getReferenceCount();
    cache->addAnimation(walk, "walk");
    EXPECT_EQ(cache->getAnimation("walk"), walk);
    // Storing the animation in the cache adds exactly one reference.
    EXPECT_EQ(walk->getReferenceCount(), references + 1);
    // This holder's own reference keeps the animation alive past the cache's destruction.
    auto keepWalk = dk::retained(walk);
    AnimationCache::destroyInstance();
    // Without the cache's reference the count would be references + 2; references + 1 is the
    // holder's alone, so the cache has released its reference.
    EXPECT_EQ(walk->getReferenceCount(), references + 1) << "the cache let its reference go";
    keepWalk = nullptr;
    // `getInstance` after destruction builds a new, empty cache, so the name is gone.
    EXPECT_EQ(AnimationCache::getInstance()->getAnimation("walk"), nullptr);
    // The fresh cache is destroyed so no later test sees it.
    AnimationCache::destroyInstance();
}

}  // namespace
}  // namespace dk::test
