// The triple-multiplier cheer on the director's action manager at a fixed frame time: hidden until
// played, the grow, fade and turn of one play against the clock, hidden 0.7 s after the start, and
// a second play that starts over and never sees the first one's hide.
#include "game/match/effects/XJYeeHawAnim.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/sprites/Sprite.h"
#include "engine/scene/sprites/SpriteFrame.h"
#include "game/match/support/VisibleRect.h"
#include "game/match/support/XJUtilities.h"
#include "tests/game/match/CelebrationTest.h"

namespace {

// The cheer at `t` seconds after its start.
float scaleAt(float t) {
    if (t < 0.2f) return 1.2f * std::cbrt(t / 0.2f);
    if (t < 0.4f) return 1.2f;
    return 1.2f + 38.8f * std::fmin((t - 0.4f) / 0.3f, 1.0f);
}
float opacityAt(float t) {
    if (t < 0.2f) return 255.0f * t / 0.2f;
    if (t < 0.4f) return 255.0f;
    return 255.0f * std::fmax(1.0f - (t - 0.4f) / 0.15f, 0.0f);
}
float rotationAt(float t) {
    const float u = std::fmin(t / 0.4f, 1.0f);
    return 10.0f - 20.0f * u * u * u;
}

class XJYeeHawAnimTest : public matchtest::CelebrationTest<XJYeeHawAnim> {
protected:
    void reset() {
        anim->resetAnim();
        restartClock();
    }
    void expectAtClock() const {
        SCOPED_TRACE(testing::Message() << "at " << clock << " s");
        const dk::Sprite* s = anim->getSprite();
        EXPECT_TRUE(s->isVisible());
        EXPECT_NEAR(s->getScale(), scaleAt(clock), 0.01f + 1e-3f * scaleAt(clock));
        EXPECT_NEAR(s->getOpacity(), opacityAt(clock), 1.5f);
        EXPECT_NEAR(s->getRotation(), rotationAt(clock), 0.01f);
    }
    void expectRestarted() const {
        const dk::Sprite* s = anim->getSprite();
        EXPECT_TRUE(s->isVisible());
        EXPECT_EQ(s->getScale(), 0.0f);
        EXPECT_EQ(s->getOpacity(), 0);
        EXPECT_EQ(s->getRotation(), 10.0f);
    }
    // The rest of the play, frame by frame as the clock says, and hidden in the first frame past 0.7 s.
    void expectPlayedOut() {
        while (clock < 0.6875f) {
            frame();
            expectAtClock();
        }
        frame();
        EXPECT_FALSE(anim->getSprite()->isVisible()) << "at " << clock << " s";
    }
};

TEST_F(XJYeeHawAnimTest, TheHiddenPictureWaitsInTheMiddleOfTheScreen) {
    ASSERT_NE(anim, nullptr);
    const dk::Sprite* s = anim->getSprite();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getParent(), anim);
    EXPECT_FALSE(s->isVisible());
    EXPECT_EQ(s->getPosition(), XJUtilities::subtractVisibleOrigin(VisibleRect::getCenter()));
    const dk::SpriteFrame* picture = dk::SpriteFrameCache::getInstance()->getSpriteFrameByName(XJYeeHawAnim::kFrame);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(s->getContentSize(), picture->getOriginalSize());

    // Time alone shows nothing.
    for (int i = 0; i < 20; ++i) frame();
    EXPECT_FALSE(s->isVisible());
}

TEST_F(XJYeeHawAnimTest, APlayGrowsFadesAndTurnsAndIsHiddenAfterSevenTenths) {
    ASSERT_NE(anim, nullptr);
    reset();
    expectRestarted();
    expectPlayedOut();
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_FALSE(anim->getSprite()->isVisible());
}

TEST_F(XJYeeHawAnimTest, ASecondPlayStartsOverAndTheFirstHideNeverComes) {
    ASSERT_NE(anim, nullptr);
    reset();
    while (clock < 0.296875f) frame();
    expectAtClock();
    reset();
    expectRestarted();
    // 0.7 s after the first play and up to 0.7 s after the second, the second one runs on.
    expectPlayedOut();
}

TEST(XJYeeHawAnim, WithoutItsFrameThereIsNoCheer) {
    dk::SpriteFrameCache::destroyInstance();
    EXPECT_EQ(XJYeeHawAnim::create(), nullptr);
}

}  // namespace
