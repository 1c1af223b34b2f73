/*
 * Checks Sequence: members share its progress in proportion to their durations, a jump past a
 * member's split finishes and stops it before the next starts, null members fail creation with a
 * log line, and reversing or running backwards plays the members from the back. Recording actions
 * log each call so the tests compare the exact order.
 */
#include "engine/scene/actions/Sequence.h"

#include <gtest/gtest.h>

#include <cfloat>

#include "engine/scene/actions/CallFunc.h"
#include "engine/scene/actions/DelayTime.h"
#include "engine/scene/actions/ExtraAction.h"
#include "engine/scene/actions/RepeatForever.h"
#include "engine/scene/actions/ReverseTime.h"
#include "tests/engine/scene/actions/ActionTestSupport.h"

namespace dk::test {
namespace {

using SequenceTest = ActionTest;

// Runs the body while capturing standard output and returns what was printed.
std::string captured(const std::function<void()>& body) {
    ::testing::internal::CaptureStdout();
    body();
    return ::testing::internal::GetCapturedStdout();
}

TEST_F(SequenceTest, JumpPastTheSplitFinishesTheFirstMember) {
    Node* node = Node::create();
    // Two one-second members split the sequence at 0.5.
    Sequence* sequence =
        Sequence::create(RecordingAction::create(1.0f, &log, "a"), RecordingAction::create(1.0f, &log, "b"), nullptr);
    ASSERT_NE(sequence, nullptr);
    EXPECT_EQ(sequence->getDuration(), 2.0f);
    sequence->startWithTarget(node);
    sequence->update(0.25f);
    // 0.75 is past the split, so a is finished at 1 and stopped before b starts at (0.75 - 0.5) /
    // 0.5 = 0.5.
    sequence->update(0.75f);
    EXPECT_EQ(log, (Log{"a start", "a 0.5", "a 1", "a stop", "b start", "b 0.5"}));
    sequence->update(1.0f);
    // stop() passes on to the member that is running, here b.
    sequence->stop();
    EXPECT_EQ(log, (Log{"a start", "a 0.5", "a 1", "a stop", "b start", "b 0.5", "b 1", "b stop"}));
}

TEST_F(SequenceTest, FirstMemberSkippedEntirelyStillRunsToItsEnd) {
    Node* node = Node::create();
    Sequence* sequence = Sequence::createWithTwoActions(RecordingAction::create(1.0f, &log, "a"),
                                                        RecordingAction::create(1.0f, &log, "b"));
    sequence->startWithTarget(node);
    // a never got an update before the jump, yet it still receives 1 and a stop; b gets (0.9 -
    // 0.5) / 0.5 = 0.8.
    sequence->update(0.9f);
    EXPECT_EQ(log, (Log{"a start", "a 1", "a stop", "b start", "b 0.8"}));
}

TEST_F(SequenceTest, InstantFirstMemberRunsInTheFirstUpdate) {
    Node* node = Node::create();
    // The instant member adds no time, so the sequence lasts as long as b alone, 1 s.
    Sequence* sequence =
        Sequence::create(RecordingInstant::create(&log), RecordingAction::create(1.0f, &log, "b"), nullptr);
    EXPECT_EQ(sequence->getDuration(), 1.0f);
    sequence->startWithTarget(node);
    // At progress 0 the instant runs, is stopped, and b starts at 0.
    sequence->update(0.0f);
    EXPECT_EQ(log, (Log{"i start", "i 1", "i stop", "b start", "b 0"}));
}

TEST_F(SequenceTest, TwoInstantsAreDoneAfterTheFirstStep) {
    Node* node = runningNode();
    // Two instants make a sequence of zero duration, which finishes and leaves the manager in the
    // first frame.
    node->runAction(
        Sequence::create(RecordingInstant::create(&log, "i"), RecordingInstant::create(&log, "j"), nullptr));
    frame();
    // The second gets the sequence's progress past the split, 0; an instant action ignores it.
    EXPECT_EQ(log, (Log{"i start", "i 1", "i stop", "j start", "j 0", "j stop"}));
    EXPECT_EQ(manager()->getNumberOfRunningActionsInTarget(node), 0u);
    node->onExit();
}

TEST_F(SequenceTest, CallAfterADelayRunsWhenFrameTimesFallJustShortOfIt) {
    // Fifteen frames of 0.02 s add up to a hair below 0.3 s in single precision.
    for (float delay : {0.3f, 0.5f, 0.7f, 1.1f}) {
        SCOPED_TRACE(delay);
        Node* node = runningNode();
        int calls = 0;
        // Frames are added until the manager holds no action for the node, up to 100 of them; the
        // call must have happened exactly once.
        node->runAction(Sequence::create(DelayTime::create(delay), CallFunc::create([&calls] { ++calls; }), nullptr));
        frame();
        for (int i = 0; i < 100 && manager()->getNumberOfRunningActionsInTarget(node) > 0; ++i) frame(0.02f);
        EXPECT_EQ(manager()->getNumberOfRunningActionsInTarget(node), 0u);
        EXPECT_EQ(calls, 1);
        node->onExit();
    }
}

TEST_F(SequenceTest, SingleActionIsPairedWithAnEmptyAction) {
    Node* node = Node::create();
    // A single member still makes a sequence lasting its duration; progress 1 drives it to its
    // end.
    Sequence* sequence = Sequence::create(RecordingAction::create(2.0f, &log, "a"), nullptr);
    ASSERT_NE(sequence, nullptr);
    EXPECT_EQ(sequence->getDuration(), 2.0f);
    sequence->startWithTarget(node);
    sequence->update(1.0f);
    EXPECT_EQ(log, (Log{"a start", "a 1", "a stop"}));

    Vector<FiniteTimeAction*> one;
    one.pushBack(DelayTime::create(3.0f));
    // The vector form accepts a single member too; an empty vector gives null.
    Sequence* fromVector = Sequence::create(one);
    ASSERT_NE(fromVector, nullptr);
    EXPECT_EQ(fromVector->getDuration(), 3.0f);
    EXPECT_EQ(Sequence::create(Vector<FiniteTimeAction*>()), nullptr);
}

TEST_F(SequenceTest, ListAndVectorFormsPlayInOrder) {
    Vector<FiniteTimeAction*> actions;
    for (const char* name : {"a", "b", "c", "d"}) actions.pushBack(RecordingAction::create(1.0f, &log, name));
    // The variadic form gets clones so that both forms hold separate actions.
    Sequence* forms[2] = {Sequence::create(actions.at(0)->clone(), actions.at(1)->clone(), actions.at(2)->clone(),
                                           actions.at(3)->clone(), nullptr),
                          Sequence::create(actions)};
    for (Sequence* sequence : forms) {
        log.clear();
        ASSERT_NE(sequence, nullptr);
        EXPECT_EQ(sequence->getDuration(), 4.0f);
        Node* node = runningNode();
        node->runAction(sequence);
        frame();
        for (int i = 0; i < 4; ++i) frame(1.0f);
        Log order;
        // Only the start lines are kept; substr(2) assumes one-letter names.
        for (const std::string& line : log)
            if (line.size() > 2 && line.substr(2) == "start") order.push_back(line);
        EXPECT_EQ(order, (Log{"a start", "b start", "c start", "d start"}));
        EXPECT_EQ(log.back(), "d stop");
        node->onExit();
    }
}

TEST_F(SequenceTest, NullMembersLogAndFail) {
    // A null first member gives a null sequence.
    EXPECT_EQ(Sequence::create(nullptr, DelayTime::create(1.0f), nullptr), nullptr);
    std::string out =
        captured([] { EXPECT_EQ(Sequence::createWithTwoActions(DelayTime::create(1), nullptr), nullptr); });
    EXPECT_EQ(out, "Sequence::initWithTwoActions error: action is nullptr!!\n");
    // The reverse of a member without one fails the whole sequence.
    out = captured([] {
        // Both members here have a reverse, so reversing succeeds.
        Sequence* sequence = Sequence::create(DelayTime::create(1.0f), ExtraAction::create(), nullptr);
        ASSERT_NE(sequence, nullptr);
        EXPECT_NE(sequence->reverse(), nullptr);
        Sequence* withoutReverse =
            Sequence::createWithTwoActions(DelayTime::create(1.0f), RepeatForever::create(nullptr));
        EXPECT_EQ(withoutReverse, nullptr);
    });
    EXPECT_EQ(out,
              "RepeatForever::initWithAction error:action is nullptr!\n"
              "Sequence::initWithTwoActions error: action is nullptr!!\n");
    // A null target makes startWithTarget log and refuse.
    out = captured([] { Sequence::create(DelayTime::create(1), nullptr)->startWithTarget(nullptr); });
    EXPECT_EQ(out, "Sequence::startWithTarget error: target is nullptr!\n");
}

TEST_F(SequenceTest, ReversedSequencePlaysReversedMembersBackToFront) {
    Node* node = Node::create();
    Sequence* sequence =
        Sequence::create(RecordingAction::create(1.0f, &log, "a"), RecordingAction::create(3.0f, &log, "b"), nullptr);
    // The reversed sequence plays b' (3 s) before a' (1 s), so b' takes the first 0.75 of the 4 s.
    Sequence* reversed = sequence->reverse();
    ASSERT_NE(reversed, nullptr);
    reversed->startWithTarget(node);
    // 0.5 / 0.75 = 0.6667 of b'.
    reversed->update(0.5f);
    EXPECT_EQ(log, (Log{"b' start", "b' 0.6667"}));
}

TEST_F(SequenceTest, TimeRunningBackwardsStopsTheSecondMember) {
    Node* node = Node::create();
    ReverseTime* backwards = ReverseTime::create(
        Sequence::create(RecordingAction::create(1.0f, &log, "a"), RecordingAction::create(1.0f, &log, "b"), nullptr));
    ASSERT_NE(backwards, nullptr);
    backwards->startWithTarget(node);
    // Inner 0.75 is past the split: a runs to 1 and stops, then b starts at 0.5.
    backwards->update(0.25f);  // inner 0.75
    // Inner 0.25 falls back before the split: b is driven to 0 and stopped, and a restarts at 0.5.
    backwards->update(0.75f);  // inner 0.25
    EXPECT_EQ(log, (Log{"a start", "a 1", "a stop", "b start", "b 0.5", "b 0", "b stop", "a start", "a 0.5"}));
}

TEST_F(SequenceTest, RepeatForeverInsideASequenceAddsNothing) {
    Node* node = Node::create();
    RecordingAction* inner = RecordingAction::create(1.0f, &log, "r");
    Sequence* sequence =
        Sequence::create(RecordingAction::create(1.0f, &log, "a"), RepeatForever::create(inner), nullptr);
    EXPECT_EQ(sequence->getDuration(), 1.0f);
    sequence->startWithTarget(node);
    sequence->update(1.0f);
    // At progress 1 the RepeatForever is only started, never updated.
    EXPECT_EQ(log, (Log{"a start", "a 1", "a stop", "r start"}));
}

TEST_F(SequenceTest, CloneIsAFreshCopy) {
    Sequence* sequence = Sequence::create(DelayTime::create(1.0f), DelayTime::create(2.0f), nullptr);
    sequence->setTag(3);
    // The clone keeps the members' durations but not the tag, which stays -1.
    Sequence* copy = sequence->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, sequence);
    EXPECT_EQ(copy->getDuration(), 3.0f);
    EXPECT_EQ(copy->getTag(), -1);
}

}  // namespace
}  // namespace dk::test
