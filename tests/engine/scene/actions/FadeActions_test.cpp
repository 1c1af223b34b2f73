/*
 * Checks colour and opacity actions, calling update directly or stepping frames. Values between
 * the ends are truncated toward zero. A fade's reverse returns to the opacity the original started
 * from, even after the original is finished and released. A clone of that reverse is an ordinary
 * fade without that memory. Tinting moves each channel on its own, and TintTo has no reverse.
 */
#include "engine/scene/actions/FadeActions.h"

#include <gtest/gtest.h>

#include "engine/core/base/RefPtr.h"
#include "engine/scene/actions/Sequence.h"
#include "engine/scene/actions/TintTo.h"
#include "tests/engine/scene/actions/ActionTestSupport.h"

namespace dk::test {
namespace {

using FadeActionsTest = ActionTest;

TEST_F(FadeActionsTest, FadeToTruncatesTowardZero) {
    Node* node = Node::create();
    FadeTo* fade = FadeTo::create(1.0f, 0);
    fade->startWithTarget(node);
    fade->update(0.5f);
    // From the default 255 toward 0, halfway is 127.5, which is truncated to 127.
    EXPECT_EQ(node->getOpacity(), 127);
    fade->update(1.0f);
    EXPECT_EQ(node->getOpacity(), 0);
}

TEST_F(FadeActionsTest, FadeInAndItsReverseReturnToTheStartOpacity) {
    Node* node = runningNode();
    node->setOpacity(100);
    FadeIn* in = FadeIn::create(0.5f);
    node->runAction(Sequence::create(in, in->reverse(), nullptr));
    frame();
    // The first frame is progress 0 whatever its dt; two 0.25 s frames finish the 0.5 s fade-in at
    // 255.
    frame(0.25f);
    frame(0.25f);
    EXPECT_EQ(node->getOpacity(), 255);
    frame(0.5f);
    // The sequence's second half, the reverse, ends at 100, the opacity the fade-in started from,
    // not at 0.
    EXPECT_EQ(node->getOpacity(), 100);
    node->onExit();
}

TEST_F(FadeActionsTest, ReversedFadeOutlivesTheFadeItReverses) {
    for (bool fadeIn : {true, false}) {
        SCOPED_TRACE(fadeIn ? "FadeIn" : "FadeOut");
        Node* node = runningNode();
        node->setOpacity(100);
        FadeTo* fade = fadeIn ? static_cast<FadeTo*>(FadeIn::create(0.1f)) : FadeOut::create(0.1f);
        FadeTo* back = static_cast<FadeTo*>(fade->reverse());
        // Only this reference keeps the reverse alive once the pool drains.
        auto keepBack = dk::retained(back);
        node->runAction(fade);
        frame();
        // 0.2 s overshoots the 0.1 s fade, so it ends in this frame.
        frame(0.2f);  // the fade ends and the manager lets go of it
        EXPECT_EQ(node->getOpacity(), fadeIn ? 255 : 0);
        node->onExit();
        drainPool();  // only the reversed fade may still hold the finished one
        node = runningNode();
        node->setOpacity(fadeIn ? 255 : 0);
        node->runAction(back);
        keepBack = nullptr;
        frame();
        frame(0.2f);
        // The reverse still knows the original start opacity of 100, though the fade it reversed
        // may be gone.
        EXPECT_EQ(node->getOpacity(), 100);
        node->onExit();
    }
}

TEST_F(FadeActionsTest, ClonesCarryNoReverseLink) {
    Node* node = Node::create();
    node->setOpacity(100);
    FadeIn* in = FadeIn::create(1.0f);
    in->startWithTarget(node);
    FadeTo* out = static_cast<FadeTo*>(in->reverse());
    FadeOut* plainOut = static_cast<FadeOut*>(out->clone());
    plainOut->startWithTarget(node);
    plainOut->update(1.0f);
    // The clone ends at 0 like any fade-out, not at the 100 the reverse would return to.
    EXPECT_EQ(node->getOpacity(), 0);
}

TEST_F(FadeActionsTest, TintGoesChannelByChannel) {
    Node* node = Node::create();
    node->setColor(Color3B(0, 100, 255));
    TintTo* tint = TintTo::create(1.0f, 255, 0, 0);
    tint->startWithTarget(node);
    tint->update(0.5f);
    // Halfway from (0,100,255) to (255,0,0): 127.5 becomes 127, 100 - 50 = 50, and 255 - 127.5 =
    // 127.5 becomes 127.
    EXPECT_EQ(node->getColor(), Color3B(127, 50, 127));
    tint->update(1.0f);
    EXPECT_EQ(node->getColor(), Color3B(255, 0, 0));
    EXPECT_EQ(tint->reverse(), nullptr);
}

}  // namespace
}  // namespace dk::test
