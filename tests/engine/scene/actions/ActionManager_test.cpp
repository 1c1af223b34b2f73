/*
 * Drives the director's action manager through scheduler frames and reads the recording actions'
 * log to check order and progress. The checks cover: durations clamped to FLT_EPSILON; a first
 * step that ignores dt; actions on nodes that are not running, which wait paused; and pausing and
 * resuming. Actions removed or added during a step, and nodes added during a step, are covered
 * too. Ownership checks show that a node held only by the manager is dropped at the next update,
 * and that the manager's destructor releases what it retained.
 */
#include "engine/scene/actions/ActionManager.h"

#include <gtest/gtest.h>

#include <cfloat>

#include "engine/core/base/RefPtr.h"
#include "engine/scene/actions/CallFunc.h"
#include "engine/scene/actions/DelayTime.h"
#include "engine/scene/actions/RepeatForever.h"
#include "tests/engine/scene/actions/ActionTestSupport.h"

namespace dk::test {
namespace {

using ActionManagerTest = ActionTest;

TEST_F(ActionManagerTest, ZeroAndNegativeDurationsFinishAtProgressZero) {
    for (float duration : {0.0f, -1.0f}) {
        SCOPED_TRACE(duration);
        // The log is shared across iterations, so it is cleared before each duration.
        log.clear();
        Node* node = runningNode();
        RecordingAction* action = RecordingAction::create(duration, &log);
        // Both 0 and -1 are stored as FLT_EPSILON, so the division by duration in a step stays
        // defined.
        EXPECT_EQ(action->getDuration(), FLT_EPSILON);
        node->runAction(action);
        frame();
        // Never update(1): the first step is progress 0 and already done.
        EXPECT_EQ(log, (Log{"a start", "a 0", "a stop"}));
        EXPECT_EQ(manager()->getNumberOfRunningActionsInTarget(node), 0u);
        node->onExit();
    }
}

TEST_F(ActionManagerTest, FirstStepIgnoresItsDtAndTheNextReachesTheEnd) {
    Node* node = runningNode();
    // With a 0.001 s duration, any second frame of 1/60 s overshoots and is clamped to progress 1.
    node->runAction(RecordingAction::create(0.001f, &log));
    frame(5.0f);  // a long first frame counts for nothing
    EXPECT_EQ(log, (Log{"a start", "a 0"}));
    frame();
    EXPECT_EQ(log, (Log{"a start", "a 0", "a 1", "a stop"}));
    EXPECT_EQ(manager()->getNumberOfRunningActionsInTarget(node), 0u);
    node->onExit();
}

TEST_F(ActionManagerTest, InstantActionRunsOnceAtTheNextUpdate) {
    Node* node = runningNode();
    node->runAction(RecordingInstant::create(&log));
    // runAction starts the instant at once; its single update(1) and its stop wait for the frame.
    EXPECT_EQ(log, (Log{"i start"}));
    frame();
    EXPECT_EQ(log, (Log{"i start", "i 1", "i stop"}));
    frame();
    // The finished instant was removed, so a second frame adds nothing to the three entries.
    EXPECT_EQ(log.size(), 3u);
    node->onExit();
}

TEST_F(ActionManagerTest, OffSceneActionWaitsPausedUntilEnter) {
    Node* node = Node::create();
    node->runAction(RecordingAction::create(1.0f, &log));
    // A node that has not entered gets a paused entry, yet its action has already been started.
    EXPECT_TRUE(manager()->isTargetPaused(node));
    frame();
    frame();
    EXPECT_EQ(log, (Log{"a start"}));
    node->onEnter();
    frame(0.5f);
    frame(0.5f);
    // The 0.5 s first frame counts as progress 0; the next 0.5 s of a 1 s action gives 0.5.
    EXPECT_EQ(log, (Log{"a start", "a 0", "a 0.5"}));
    node->onExit();
}

TEST_F(ActionManagerTest, ExistingEntryKeepsItsPausedFlag) {
    Node* node = Node::create();
    node->runAction(RecordingAction::create(1.0f, &log, "a"));
    // Asking for unpaused here does not change the node's existing paused entry; b is started but
    // not stepped.
    manager()->addAction(RecordingAction::create(1.0f, &log, "b"), node, false);
    EXPECT_TRUE(manager()->isTargetPaused(node));
    frame();
    EXPECT_EQ(log, (Log{"a start", "b start"}));
}

TEST_F(ActionManagerTest, PausingANodeWithoutActionsHasNoEffect) {
    Node* node = runningNode();
    // No entry exists yet, so there is nothing to pause and the action added next runs normally.
    manager()->pauseTarget(node);
    node->runAction(RecordingAction::create(1.0f, &log));
    frame();
    EXPECT_EQ(log, (Log{"a start", "a 0"}));
    // Pausing keeps the progress; resuming continues from there.
    manager()->pauseTarget(node);
    frame(0.5f);
    manager()->resumeTarget(node);
    frame(0.25f);
    // The 0.5 s frame while paused is skipped, so only the 0.25 s after resume counts: 0.25 / 1.0
    // = 0.25.
    EXPECT_EQ(log.back(), "a 0.25");
    node->onExit();
}

TEST_F(ActionManagerTest, SelfRemovingActionIsNotStoppedAndTheNextStepsTheSameFrame) {
    Node* node = runningNode();
    RecordingAction* first = RecordingAction::create(1.0f, &log, "a");
    first->onUpdate = [node, first](float) { node->stopAction(first); };
    node->runAction(first);
    node->runAction(RecordingAction::create(1.0f, &log, "b"));
    frame();
    // There is no "a stop": removing itself skips stop, and b still gets its own step in that
    // frame.
    EXPECT_EQ(log, (Log{"a start", "b start", "a 0", "b 0"}));
    EXPECT_EQ(manager()->getNumberOfRunningActionsInTarget(node), 1u);
    frame(0.5f);
    EXPECT_EQ(log.back(), "b 0.5");
    node->onExit();
}

TEST_F(ActionManagerTest, RemovingAllOwnActionsKeepsTheEntryUntilTheStepEnds) {
    // The step removes every action of its node and adds a new one: the entry stays with the new
    // action, which waits for the next frame.
    Node* node = runningNode();
    RecordingAction* first = RecordingAction::create(1.0f, &log, "a");
    first->onUpdate = [node, this](float) {
        node->stopAllActions();
        node->runAction(RecordingAction::create(1.0f, &log, "c"));
    };
    node->runAction(first);
    node->runAction(RecordingAction::create(1.0f, &log, "b"));
    frame();
    // b was removed before its turn, so it never steps; c is started but first stepped on the next
    // frame, and no stop is logged for a or b.
    EXPECT_EQ(log, (Log{"a start", "b start", "a 0", "c start"}));
    frame();
    EXPECT_EQ(log.back(), "c 0");
    EXPECT_EQ(manager()->getNumberOfRunningActionsInTarget(node), 1u);
    node->onExit();
}

TEST_F(ActionManagerTest, NodeFirstRunDuringAnotherStepIsSteppedInTheSameUpdate) {
    Node* first = runningNode();
    Node* second = runningNode();
    RecordingAction* starter = RecordingAction::create(1.0f, &log, "a");
    starter->onUpdate = [second, this](float t) {
        // Only at progress 0, so second gets exactly one action, started during first's step and
        // stepped in the same update.
        if (t == 0.0f) second->runAction(RecordingAction::create(1.0f, &log, "b"));
    };
    first->runAction(starter);
    frame();
    EXPECT_EQ(log, (Log{"a start", "a 0", "b start", "b 0"}));
    first->stopAllActions();
    first->onExit();
    second->onExit();
}

TEST_F(ActionManagerTest, NodeHeldOnlyByTheManagerIsDestroyedAtTheNextUpdate) {
    // Removed from its parent without cleanup: paused by the exit, still dropped.
    bool destroyed = false;
    Node* parent = runningNode();
    // Keeps parent alive after the pool drains, so only the child's lifetime is under test.
    auto keepParent = dk::retained(parent);
    auto* node = makeNode<DestructionProbe>(&destroyed);
    parent->addChild(node);
    node->runAction(RecordingAction::create(10.0f, &log));
    drainPool();  // only the parent and the manager hold the node now
    // Without cleanup the node's actions stay filed, paused by the exit, and the manager still
    // retains it.
    parent->removeChild(node, false);
    EXPECT_FALSE(destroyed);
    frame();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(log, (Log{"a start"}));  // released without a step or a stop
    parent->onExit();
    keepParent = nullptr;

    // A running node is stepped first, then dropped in the same update.
    log.clear();
    destroyed = false;
    node = makeNode<DestructionProbe>(&destroyed);
    // A parentless node that has entered: its entry is unpaused, so it is stepped once before
    // being dropped.
    node->onEnter();
    node->runAction(RecordingAction::create(10.0f, &log));
    drainPool();
    frame();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(log, (Log{"a start", "a 0"}));
}

TEST_F(ActionManagerTest, RemovingUnfiledActionsAndNullsChangesNothing) {
    Node* node = runningNode();
    RecordingAction* running = RecordingAction::create(1.0f, &log);
    node->runAction(running);
    // Each null argument, and an action that was never filed, is ignored, leaving the one running
    // action counted.
    manager()->removeAction(nullptr);
    manager()->removeAction(DelayTime::create(1.0f));  // never run
    manager()->addAction(nullptr, node, false);
    manager()->addAction(DelayTime::create(1.0f), nullptr, false);
    manager()->removeAllActionsFromTarget(nullptr);
    manager()->pauseTarget(nullptr);
    EXPECT_EQ(manager()->getNumberOfRunningActionsInTarget(node), 1u);
    node->stopAction(running);
    EXPECT_EQ(manager()->getNumberOfRunningActionsInTarget(node), 0u);
    // Removal never stops: the action still points at the node.
    EXPECT_EQ(running->getTarget(), node);
    // No stop entry: stopAction removed the action without calling its stop.
    EXPECT_EQ(log, (Log{"a start"}));
    node->onExit();
}

TEST_F(ActionManagerTest, ManagerRetainsNodesAndActionsAndItsDestructorReleasesThem) {
    // A separate manager, not the director's, so its destruction can be observed on its own.
    auto manager = dk::RefPtr<ActionManager>::adopt(new ActionManager());
    bool destroyed = false;
    auto* node = makeNode<DestructionProbe>(&destroyed);
    RecordingAction* action = RecordingAction::create(1.0f, &log);
    manager->addAction(action, node, false);
    manager->addAction(action, node, false);  // stored twice, started twice
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 2u);
    // One reference from creation plus one for each of the two filings gives 3.
    EXPECT_EQ(action->getReferenceCount(), 3u);
    // Draining drops the creation references, leaving this manager the node's only holder.
    drainPool();
    EXPECT_FALSE(destroyed);
    // Node's own destructor asks the director's manager, which holds nothing of it.
    manager = nullptr;
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(log, (Log{"a start", "a start"}));
}

TEST_F(ActionManagerTest, ActionsStepInInsertionOrderOfTheirNodes) {
    Node* nodes[3] = {runningNode(), runningNode(), runningNode()};
    const char* names[3] = {"x", "y", "z"};
    // Actions are filed in node order 2, 0, 1, and stepping follows that filing order rather than
    // node creation.
    for (int i : {2, 0, 1}) nodes[i]->runAction(RecordingAction::create(1.0f, &log, names[i]));
    // Clearing removes the start entries so only the step order remains.
    log.clear();
    frame();
    EXPECT_EQ(log, (Log{"z 0", "x 0", "y 0"}));
    for (Node* n : nodes) {
        n->stopAllActions();
        n->onExit();
    }
}

TEST_F(ActionManagerTest, DescriptionCarriesTheTag) {
    DelayTime* action = DelayTime::create(1.0f);
    // The default tag is -1, and the text is exactly "<Action | Tag = " followed by the tag.
    EXPECT_EQ(action->getDescription(), "<Action | Tag = -1");
    action->setTag(5);
    EXPECT_EQ(action->getDescription(), "<Action | Tag = 5");
    Clonable* asClonable = action;
    // The clone through the interface is the action's own clone: a fresh, untagged copy.
    auto* copy = dynamic_cast<DelayTime*>(asClonable->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getDuration(), 1.0f);
    // The copy keeps the duration but not the tag, which returns to -1.
    EXPECT_EQ(copy->getTag(), -1);
}

TEST_F(ActionManagerTest, RepeatForeverKeepsANodeRunningUntilStopped) {
    Node* node = runningNode();
    int calls = 0;
    node->runAction(RepeatForever::create(DelayTime::create(0.1f)));
    node->runAction(CallFunc::create([&calls] { ++calls; }));
    for (int i = 0; i < 10; ++i) frame();
    // The CallFunc finishes on the first frame and is removed; RepeatForever never finishes, so it
    // alone remains after ten frames.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(manager()->getNumberOfRunningActionsInTarget(node), 1u);
    node->stopAllActions();
    EXPECT_EQ(manager()->getNumberOfRunningActionsInTarget(node), 0u);
    node->onExit();
}

}  // namespace
}  // namespace dk::test
