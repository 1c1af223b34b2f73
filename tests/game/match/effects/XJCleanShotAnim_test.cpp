// The clean-shot banner on the director's action manager at a fixed frame time: its hidden start
// place, the wipe that opens in 0.1 s, holds for a second and closes, the sheen that blinks over the
// open banner, everything hidden 1.2 s after the call, and a second call that restarts the wipe while
// the first call's end still puts the sheen away.
#include "game/match/effects/XJCleanShotAnim.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Director.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/actions/ActionManager.h"
#include "engine/scene/sprites/Sprite.h"
#include "engine/scene/sprites/SpriteFrame.h"
#include "game/match/support/XJUtilities.h"
#include "tests/game/match/CelebrationTest.h"

namespace {

// The wipe's percentage at `t` seconds after the call.
float percentAt(float t) {
    if (t < 0.1f) return 1000.0f * t;
    if (t <= 1.1f) return 100.0f;
    return std::max(100.0f - 1000.0f * (t - 1.1f), 0.0f);
}

class XJCleanShotAnimTest : public matchtest::CelebrationTest<XJCleanShotAnim> {
protected:
    void play(const dk::Vec2& at) {
        anim->resetAnim(at);
        restartClock();
    }
    static size_t actionsOf(const dk::Node* node) {
        return dk::Director::getInstance()->getActionManager()->getNumberOfRunningActionsInTarget(node);
    }
};

TEST_F(XJCleanShotAnimTest, BeforeAnyCallTheClosedBannerWaitsAtItsPlace) {
    ASSERT_NE(anim, nullptr);
    const dk::Vec2 place = XJUtilities::addVisibleOrigin(dk::Vec2(430.0f, 520.0f));
    dk::ProgressTimer* wipe = anim->getWipe();
    dk::Sprite* overlay = anim->getOverlay();
    ASSERT_NE(wipe, nullptr);
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(wipe->getParent(), anim);
    EXPECT_EQ(overlay->getParent(), anim);
    EXPECT_EQ(wipe->getPosition(), place);
    EXPECT_EQ(overlay->getPosition(), place);
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_EQ(wipe->getPercentage(), 0.0f);
    // A bar opening sideways out of its middle, on the banner's picture.
    EXPECT_EQ(wipe->getType(), dk::ProgressTimer::Type::BAR);
    EXPECT_EQ(wipe->getMidpoint(), dk::Vec2(0.5f, 0.5f));
    EXPECT_EQ(wipe->getBarChangeRate(), dk::Vec2(1.0f, 0.0f));
    auto* cache = dk::SpriteFrameCache::getInstance();
    ASSERT_NE(wipe->getSprite(), nullptr);
    EXPECT_EQ(wipe->getSprite()->getContentSize(),
              cache->getSpriteFrameByName(XJCleanShotAnim::kBannerFrame)->getOriginalSize());
    EXPECT_EQ(overlay->getContentSize(),
              cache->getSpriteFrameByName(XJCleanShotAnim::kOverlayFrame)->getOriginalSize());
}

TEST_F(XJCleanShotAnimTest, TheBannerOpensHoldsASecondWithTheSheenBlinkingAndCloses) {
    ASSERT_NE(anim, nullptr);
    dk::ProgressTimer* wipe = anim->getWipe();
    dk::Sprite* overlay = anim->getOverlay();
    play(dk::Vec2(0.0f, 0.0f));
    EXPECT_EQ(wipe->getPosition(), dk::Vec2(70.0f, 60.0f));
    EXPECT_EQ(overlay->getPosition(), dk::Vec2(70.0f, 60.0f));
    EXPECT_TRUE(wipe->isVisible());
    EXPECT_EQ(wipe->getPercentage(), 0.0f);

    int dim = 0, bright = 0;
    while (clock < 1.1875f) {
        frame();
        SCOPED_TRACE(testing::Message() << "at " << clock << " s");
        EXPECT_TRUE(wipe->isVisible());
        EXPECT_NEAR(wipe->getPercentage(), percentAt(clock), 0.01f);
        const bool open = clock >= 0.1f && clock < 1.1f;
        EXPECT_EQ(overlay->isVisible(), open);
        if (open && overlay->getOpacity() < 60) ++dim;
        if (open && overlay->getOpacity() > 200) ++bright;
    }
    // Five blinks in the second: the sheen is seen both dim and bright, again and again.
    EXPECT_GE(dim, 10);
    EXPECT_GE(bright, 10);
    EXPECT_EQ(actionsOf(overlay), 0u) << "the end call stopped the blink";

    frame();  // 1.203125 s
    EXPECT_FALSE(wipe->isVisible());
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_EQ(wipe->getPercentage(), 0.0f);
    EXPECT_EQ(actionsOf(wipe), 0u);
}

TEST_F(XJCleanShotAnimTest, ASecondCallWithinASecondRestartsTheWipeAndTheFirstEndStillHidesTheSheen) {
    ASSERT_NE(anim, nullptr);
    dk::ProgressTimer* wipe = anim->getWipe();
    dk::Sprite* overlay = anim->getOverlay();
    play(dk::Vec2(0.0f, 0.0f));
    while (clock < 0.5f) frame();
    ASSERT_EQ(wipe->getPercentage(), 100.0f);
    ASSERT_TRUE(overlay->isVisible());

    play(dk::Vec2(100.0f, 200.0f));
    EXPECT_EQ(wipe->getPercentage(), 0.0f);
    EXPECT_EQ(wipe->getPosition(), dk::Vec2(170.0f, 260.0f));
    EXPECT_EQ(overlay->getPosition(), dk::Vec2(170.0f, 260.0f));
    // The second call's clock starts a frame after the call, 0.5 s + one frame into the first.
    const float firstAhead = 0.5f + kDt;
    frame();
    EXPECT_EQ(wipe->getPercentage(), 0.0f);
    bool sawFirstEnd = false;
    while (clock < 1.1875f) {
        frame();
        SCOPED_TRACE(testing::Message() << "at " << clock << " s after the second call");
        EXPECT_NEAR(wipe->getPercentage(), percentAt(clock), 0.01f);
        // The first call's end, 1.1 s after it, takes every sheen action with it, the second's too.
        if (clock + firstAhead < 1.1f) {
            EXPECT_TRUE(overlay->isVisible());
        } else {
            sawFirstEnd = true;
            EXPECT_FALSE(overlay->isVisible());
            EXPECT_EQ(actionsOf(overlay), 0u);
        }
    }
    EXPECT_TRUE(sawFirstEnd);
    frame();
    EXPECT_FALSE(wipe->isVisible());
}

TEST(XJCleanShotAnim, WithoutItsFramesThereIsNoBanner) {
    dk::SpriteFrameCache::destroyInstance();
    EXPECT_EQ(XJCleanShotAnim::create(), nullptr);
}

}  // namespace
