/*
 * Checks Spawn: it runs its members side by side for the longest member's duration, padding a
 * shorter member with a trailing delay so that it ends at its share of the time, or, once
 * reversed, waits through a leading delay and then plays.
 */
#include "engine/scene/actions/Spawn.h"

#include <gtest/gtest.h>

#include "engine/scene/actions/DelayTime.h"
#include "tests/engine/scene/actions/ActionTestSupport.h"

namespace dk::test {
namespace {

using SpawnTest = ActionTest;

TEST_F(SpawnTest, ShortMemberEndsAtItsShareAndHolds) {
    Node* node = Node::create();
    // The longer member sets the duration: 2 s. The short member's 0.5 s is a quarter of that.
    Spawn* spawn = Spawn::create(RecordingAction::create(2.0f, &log, "long"),
                                 RecordingAction::create(0.5f, &log, "short"), nullptr);
    ASSERT_NE(spawn, nullptr);
    EXPECT_EQ(spawn->getDuration(), 2.0f);
    spawn->startWithTarget(node);
    // At 0.125 the short member is at 0.125 / 0.25 = 0.5; at 0.5 it is past its share, so it gets
    // 1 and a stop.
    spawn->update(0.125f);
    spawn->update(0.5f);
    spawn->update(1.0f);
    spawn->stop();
    // The short member sits in a sequence with a 1.5 s delay, which starts it at its first update.
    EXPECT_EQ(log,
              (Log{"long start", "long 0.125", "short start", "short 0.5", "long 0.5", "short 1", "short stop",
                   "long 1", "long stop"}));
}

TEST_F(SpawnTest, ReversedShortMemberWaitsThenPlays) {
    Node* node = Node::create();
    Spawn* spawn = Spawn::createWithTwoActions(RecordingAction::create(2.0f, &log, "long"),
                                               RecordingAction::create(0.5f, &log, "short"));
    // In the reversed spawn the delay comes first, and the short member plays in the last 0.25 of
    // the time.
    Spawn* reversed = spawn->reverse();
    ASSERT_NE(reversed, nullptr);
    EXPECT_EQ(reversed->getDuration(), 2.0f);
    reversed->startWithTarget(node);
    reversed->update(0.5f);
    EXPECT_EQ(log, (Log{"long' start", "long' 0.5"}));  // the short one is still waiting
    // (0.875 - 0.75) / 0.25 = 0.5 of the reversed short member.
    reversed->update(0.875f);
    EXPECT_EQ(log.back(), "short' 0.5");
}

TEST_F(SpawnTest, NullMembersLogAndFail) {
    ::testing::internal::CaptureStdout();
    // A null member logs and fails, a null target logs at start, and two null members give null
    // with no log line of their own.
    EXPECT_EQ(Spawn::createWithTwoActions(DelayTime::create(1.0f), nullptr), nullptr);
    Spawn::create(DelayTime::create(1.0f), nullptr)->startWithTarget(nullptr);
    EXPECT_EQ(Spawn::create(nullptr, nullptr), nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Spawn::initWithTwoActions error: action is nullptr!\n"
              "Spawn::startWithTarget error: target is nullptr!\n");
}

}  // namespace
}  // namespace dk::test
