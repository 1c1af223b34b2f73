/*
 * Checks how Repeat splits its overall progress into whole repetitions, how RepeatForever carries
 * time past the end of one run into the next, and how ReverseTime runs a copy of its action with
 * time flipped. Recording actions log each start, update and stop into the fixture's log, so the
 * tests compare the exact order of those calls.
 */
#include "engine/scene/actions/Repeat.h"

#include <gtest/gtest.h>

#include "engine/scene/actions/CallFunc.h"
#include "engine/scene/actions/DelayTime.h"
#include "engine/scene/actions/RepeatForever.h"
#include "engine/scene/actions/ReverseTime.h"
#include "tests/engine/scene/actions/ActionTestSupport.h"

namespace dk::test {
namespace {

using RepeatTest = ActionTest;

TEST_F(RepeatTest, JumpCompletesTheRepetitionAndContinuesInTheNext) {
    Node* node = Node::create();
    // Three repetitions of a one-second action give a three-second Repeat.
    Repeat* repeat = Repeat::create(RecordingAction::create(1.0f, &log), 3);
    ASSERT_NE(repeat, nullptr);
    EXPECT_EQ(repeat->getDuration(), 3.0f);
    repeat->startWithTarget(node);
    repeat->update(0.0f);
    // 0.4 of 3 s is 1.2 s: the first run is driven to 1 and stopped, and the second starts and
    // gets 0.2.
    repeat->update(0.4f);
    EXPECT_EQ(log, (Log{"a start", "a 0", "a 1", "a stop", "a start", "a 0.2"}));
    // 0.5 of 3 s is 1.5 s, halfway through the second run.
    repeat->update(0.5f);
    EXPECT_EQ(log.back(), "a 0.5");
    EXPECT_FALSE(repeat->isDone());
    // Progress 1 finishes the last run, stops it and marks the Repeat done.
    repeat->update(1.0f);
    EXPECT_TRUE(repeat->isDone());
    EXPECT_EQ(log.back(), "a stop");
}

TEST_F(RepeatTest, RepeatedCallFuncCallsAllTimesInTheFirstUpdate) {
    Node* node = runningNode();
    int calls = 0;
    // A CallFunc takes no time, so all three repetitions happen inside the first frame and the
    // action is then removed.
    node->runAction(Repeat::create(CallFunc::create([&calls] { ++calls; }), 3));
    frame();
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(manager()->getNumberOfRunningActionsInTarget(node), 0u);
    node->onExit();
}

TEST_F(RepeatTest, NullActionGivesNullSilently) {
    ::testing::internal::CaptureStdout();
    // A null inner action gives a null Repeat without printing anything; the captured output is
    // checked at the end.
    EXPECT_EQ(Repeat::create(nullptr, 2), nullptr);
    // An inner action without a reverse: no repeat either.
    Repeat* repeat = Repeat::create(RecordingInstant::create(&log), 2);
    ASSERT_NE(repeat, nullptr);
    EXPECT_EQ(repeat->reverse(), nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST_F(RepeatTest, RepeatForeverCarriesTheOvershoot) {
    Node* node = runningNode();
    RecordingAction* inner = RecordingAction::create(1.0f, &log);
    node->runAction(RepeatForever::create(inner));
    // Frames of 0.4 s: after the first frame the inner action has 0 elapsed; after three more (1.2
    // s) it has ended at 1 and restarted with the 0.2 s overshoot.
    frame(0.4f);
    EXPECT_EQ(inner->getElapsed(), 0.0f);  // the first step only starts the clock
    frame(0.4f);
    frame(0.4f);
    frame(0.4f);
    EXPECT_NEAR(inner->getElapsed(), 0.2f, 1e-6f);
    EXPECT_EQ(log, (Log{"a start", "a 0", "a 0.4", "a 0.8", "a 1", "a start", "a 0", "a 0.2"}));
    node->stopAllActions();
    EXPECT_EQ(log.back(), "a 0.2");  // removal stops neither the repeat nor its inner action
    node->onExit();
}

TEST_F(RepeatTest, ReverseTimeWorksOnACopy) {
    Node* node = Node::create();
    RecordingAction* original = RecordingAction::create(2.0f, &log);
    ReverseTime* backwards = ReverseTime::create(original);
    ASSERT_NE(backwards, nullptr);
    EXPECT_EQ(backwards->getDuration(), 2.0f);
    backwards->startWithTarget(node);
    // ReverseTime feeds the inner action 1 - t: at 0.25 it gets 0.75.
    backwards->update(0.25f);
    EXPECT_EQ(log, (Log{"a start", "a 0.75"}));
    EXPECT_EQ(original->getTarget(), nullptr);  // never started
    // Reversing a ReverseTime gives another copy of the inner action, not the action it was
    // created with.
    auto* again = dynamic_cast<RecordingAction*>(backwards->reverse());
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, original);
    EXPECT_EQ(again->getDuration(), 2.0f);

    ::testing::internal::CaptureStdout();
    // A null action is refused with a log line.
    EXPECT_EQ(ReverseTime::create(nullptr), nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "ReverseTime::initWithAction error: action is null or action equal to _other\n");
}

TEST_F(RepeatTest, ZeroDelayIsDoneAfterItsFirstStep) {
    Node* node = runningNode();
    // A delay of zero seconds is done after one frame and leaves the manager.
    DelayTime* delay = DelayTime::create(0.0f);
    node->runAction(delay);
    frame();
    EXPECT_EQ(manager()->getNumberOfRunningActionsInTarget(node), 0u);
    node->onExit();
}

}  // namespace
}  // namespace dk::test
