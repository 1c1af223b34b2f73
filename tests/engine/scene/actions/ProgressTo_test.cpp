/*
 * Checks that ProgressTo drives a ProgressTimer's percentage from the value it holds at start
 * toward the target, that the timer clamps targets past 100, and that a target other than a timer
 * is left untouched.
 */
#include "engine/scene/actions/ProgressTo.h"

#include <gtest/gtest.h>

#include "engine/scene/ProgressTimer.h"
#include "engine/scene/sprites/Sprite.h"
#include "tests/engine/scene/actions/ActionTestSupport.h"

namespace dk::test {
namespace {

using ProgressToTest = ActionTest;

TEST_F(ProgressToTest, DrivesThePercentageFromWhereTheTimerStands) {
    ProgressTimer* timer = ProgressTimer::create(Sprite::create());
    timer->setPercentage(30.0f);
    ProgressTo* progress = ProgressTo::create(1.0f, 100.0f);
    progress->startWithTarget(timer);
    // Halfway from 30 toward 100: 30 + (100 - 30) * 0.5 = 65.
    progress->update(0.5f);
    EXPECT_EQ(timer->getPercentage(), 65.0f);
    progress->update(1.0f);
    EXPECT_EQ(timer->getPercentage(), 100.0f);
    // ProgressTo has no reverse, so reverse() gives null, while clone() still gives a copy.
    EXPECT_EQ(progress->reverse(), nullptr);
    ASSERT_NE(progress->clone(), nullptr);
}

TEST_F(ProgressToTest, TimerClampsAndOtherTargetsAreLeftAlone) {
    ProgressTimer* timer = ProgressTimer::create(Sprite::create());
    ProgressTo* beyond = ProgressTo::create(1.0f, 150.0f);
    beyond->startWithTarget(timer);
    // The action asks for 150; the timer caps the percentage at 100.
    beyond->update(1.0f);
    EXPECT_EQ(timer->getPercentage(), 100.0f);
    Node* plain = Node::create();
    // The same action is restarted on a plain node, which has no percentage to drive.
    beyond->startWithTarget(plain);
    beyond->update(0.5f);  // not a timer: nothing to drive
    EXPECT_EQ(plain->getScaleX(), 1.0f);
}

}  // namespace
}  // namespace dk::test
