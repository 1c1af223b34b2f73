// Show, Hide, RemoveSelf, CallFunc and CallFuncN.
#include <gtest/gtest.h>

#include "engine/core/base/RefPtr.h"
#include "engine/scene/actions/CallFunc.h"
#include "engine/scene/actions/CallFuncN.h"
#include "engine/scene/actions/FadeActions.h"
#include "engine/scene/actions/Hide.h"
#include "engine/scene/actions/RemoveSelf.h"
#include "engine/scene/actions/Repeat.h"
#include "engine/scene/actions/Sequence.h"
#include "engine/scene/actions/Show.h"
#include "tests/engine/scene/actions/ActionTestSupport.h"

namespace dk::test {
namespace {

using InstantActionsTest = ActionTest;

TEST_F(InstantActionsTest, CallFuncAfterAFadeRunsInTheCompletingUpdate) {
    Node* node = runningNode();
    int calledAtOpacity = -1;
    node->runAction(Sequence::create(FadeTo::create(0.3f, 0),
                                     CallFunc::create([&] { calledAtOpacity = node->getOpacity(); }), nullptr));
    frame();
    // After the progress-0 first frame, 0.2 of 0.3 s has passed, so the fade is unfinished and the
    // call has not run.
    frame(0.2f);
    EXPECT_EQ(calledAtOpacity, -1);
    frame(0.1f);
    // The call runs in the same update that brought the opacity to 0.
    EXPECT_EQ(calledAtOpacity, 0);
    EXPECT_EQ(manager()->getNumberOfRunningActionsInTarget(node), 0u);
    node->onExit();
}

TEST_F(InstantActionsTest, RemoveSelfWithCleanupDestroysAnUnheldNode) {
    bool destroyed = false;
    Node* parent = runningNode();
    auto keepParent = dk::retained(parent);
    auto* node = makeNode<DestructionProbe>(&destroyed);
    parent->addChild(node);
    node->runAction(RecordingAction::create(5.0f, &log, "other"));
    node->runAction(Sequence::create(RecordingAction::create(0.1f, &log), RemoveSelf::create(true), nullptr));
    // After draining, only the parent and the manager hold the node.
    drainPool();
    frame();
    // This frame brings "other" to 0.1/5 = 0.02 and a to 1, after which RemoveSelf detaches the
    // node with cleanup.
    frame(0.1f);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(parent->getChildCount(), 0u);
    // The removed actions were not stopped: only the member that finished was.
    EXPECT_EQ(log, (Log{"other start", "other 0", "a start", "a 0", "other 0.02", "a 1", "a stop"}));
    parent->onExit();
}

TEST_F(InstantActionsTest, RemoveSelfWithoutCleanupKeepsTheActions) {
    Node* parent = runningNode();
    Node* node = Node::create();
    parent->addChild(node);
    node->runAction(RecordingAction::create(5.0f, &log, "other"));
    node->runAction(RemoveSelf::create(false));
    frame();
    EXPECT_EQ(node->getParent(), nullptr);
    EXPECT_EQ(manager()->getNumberOfRunningActionsInTarget(node), 1u);
    // Detached without cleanup, the node's action stays filed but paused, as for any node off the
    // scene.
    EXPECT_TRUE(manager()->isTargetPaused(node));
    parent->onExit();
}

TEST_F(InstantActionsTest, ShowAndHideReverseIntoEachOther) {
    Node* node = Node::create();
    ActionInstant* hide = Show::create()->reverse();
    ASSERT_NE(dynamic_cast<Hide*>(hide), nullptr);
    hide->startWithTarget(node);
    // Instants take effect when stepped; step(0) applies the hide and finishes the action.
    hide->step(0.0f);
    EXPECT_FALSE(node->isVisible());
    ActionInstant* show = hide->reverse();
    ASSERT_NE(dynamic_cast<Show*>(show), nullptr);
    show->startWithTarget(node);
    show->step(0.0f);
    EXPECT_TRUE(node->isVisible());
    EXPECT_TRUE(show->isDone());
}

TEST_F(InstantActionsTest, CallFuncReversedCallsTheSameFunctionAndAnEmptyOneJustFinishes) {
    int calls = 0;
    CallFunc* call = CallFunc::create([&calls] { ++calls; });
    CallFunc* reversed = call->reverse();
    ASSERT_NE(reversed, nullptr);
    // The reverse is a new object that wraps the same function.
    EXPECT_NE(reversed, call);
    reversed->execute();
    EXPECT_EQ(calls, 1);

    Node* node = runningNode();
    // An empty function is allowed: the action finishes and is removed without calling anything.
    node->runAction(CallFunc::create(nullptr));
    frame();
    EXPECT_EQ(manager()->getNumberOfRunningActionsInTarget(node), 0u);
    node->onExit();
}

TEST_F(InstantActionsTest, CallFuncNGetsTheNodeAlsoInsideAComposite) {
    Node* node = runningNode();
    std::vector<Node*> seen;
    node->runAction(CallFuncN::create([&seen](Node* n) { seen.push_back(n); }));
    // The clone keeps the callback; Repeat runs it twice in one update, giving the node twice
    // more.
    node->runAction(Repeat::create(CallFuncN::create([&seen](Node* n) { seen.push_back(n); })->clone(), 2));
    frame();
    EXPECT_EQ(seen, (std::vector<Node*>{node, node, node}));
    node->onExit();
}

}  // namespace
}  // namespace dk::test
