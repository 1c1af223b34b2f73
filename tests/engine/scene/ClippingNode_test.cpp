// The clipping node's stencil outside drawing: ownership, the enter and exit hooks it shares with the
// stencil, replacing and removing the stencil of a running node, and the camera mask.
#include "engine/scene/ClippingNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/scene/NodeTestSupport.h"

namespace dk::test {
namespace {

// A stencil that records its lifecycle hooks into a shared log.
class HookProbe : public Node {
public:
    // Keeps a pointer to the test's log, not a copy, so every probe of a test writes to one vector
    // that must outlive all its hook calls.
    HookProbe(std::vector<std::string>* log, std::string name) : _log(log) { setName(std::move(name)); }
    // Enter-side hooks log after calling Node's own, and exit-side hooks log before it, so the log
    // mirrors base-first on the way in and base-last on the way out.
    void onEnter() override {
        Node::onEnter();
        _log->push_back(getName() + " enter");
    }
    void onEnterTransitionEnd() override {
        Node::onEnterTransitionEnd();
        _log->push_back(getName() + " enterEnd");
    }
    void onExitTransitionBegin() override {
        _log->push_back(getName() + " exitBegin");
        Node::onExitTransitionBegin();
    }
    void onExit() override {
        _log->push_back(getName() + " exit");
        Node::onExit();
    }

private:
    std::vector<std::string>* _log;
};

using ClippingNodeStencil = SceneGraphTest;

// Creating the clipping node adds exactly one reference to the stencil, but the stencil stays off
// the child list. Without children there is no content.
TEST_F(ClippingNodeStencil, RetainsItsStencilAndRunsItsHooksWithItsOwn) {
    std::vector<std::string> log;
    auto* stencil = makeNode<HookProbe>(&log, "a");
    const std::uint32_t before = stencil->getReferenceCount();
    ClippingNode* clip = ClippingNode::create(stencil);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->getStencil(), stencil);
    EXPECT_EQ(stencil->getReferenceCount(), before + 1);
    EXPECT_EQ(stencil->getParent(), nullptr) << "the stencil is not a child";
    EXPECT_FALSE(clip->hasContent());

    // Calling the four hooks directly, with no scene, shows the clipping node forwards each one to
    // its stencil in the same order.
    clip->onEnter();
    clip->onEnterTransitionEnd();
    EXPECT_TRUE(stencil->isRunning());
    clip->onExitTransitionBegin();
    clip->onExit();
    EXPECT_FALSE(stencil->isRunning());
    EXPECT_EQ(log, (std::vector<std::string>{"a enter", "a enterEnd", "a exitBegin", "a exit"}));
}

TEST_F(ClippingNodeStencil, ReplacingTheStencilOfARunningNodeSwapsTheirHooks) {
    std::vector<std::string> log;
    auto* first = makeNode<HookProbe>(&log, "a");
    auto* second = makeNode<HookProbe>(&log, "b");
    ClippingNode* clip = ClippingNode::create(first);
    clip->onEnter();
    clip->onEnterTransitionEnd();
    log.clear();

    // Setting the stencil it already holds must neither exit nor re-enter it.
    clip->setStencil(first);
    EXPECT_TRUE(log.empty()) << "the same stencil again does nothing";

    const std::uint32_t firstCount = first->getReferenceCount();
    // The clipping node is running and past its enter transition, so the old stencil gets both
    // exit hooks and the new one both enter hooks. The old one also loses the clipping node's
    // reference.
    clip->setStencil(second);
    EXPECT_EQ(log, (std::vector<std::string>{"a exitBegin", "a exit", "b enter", "b enterEnd"}));
    EXPECT_EQ(first->getReferenceCount(), firstCount - 1);
    EXPECT_TRUE(second->isRunning());

    log.clear();
    // With null there is nothing to enter, so only the old stencil's exit hooks run.
    clip->setStencil(nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"b exitBegin", "b exit"}));
    EXPECT_EQ(clip->getStencil(), nullptr);
    // Closes the enter calls made above.
    clip->onExitTransitionBegin();
    clip->onExit();
}

// The clipping node has had onEnter but not onEnterTransitionEnd, so a stencil set now gets only
// its enter hook. No enterEnd is logged.
TEST_F(ClippingNodeStencil, AStencilSetBeforeTheEnterTransitionEndsOnlyEnters) {
    std::vector<std::string> log;
    ClippingNode* clip = ClippingNode::create();
    ASSERT_NE(clip, nullptr);
    clip->onEnter();
    clip->setStencil(makeNode<HookProbe>(&log, "a"));
    EXPECT_EQ(log, (std::vector<std::string>{"a enter"}));
    clip->onExit();
}

// With true, the mask goes down through the stencil to its children. With false, only the clipping
// node and its stencil take the new mask, so the stencil's child keeps 4.
TEST_F(ClippingNodeStencil, CameraMaskReachesTheStencil) {
    Node* stencil = Node::create();
    Node* stencilChild = Node::create();
    stencil->addChild(stencilChild);
    ClippingNode* clip = ClippingNode::create(stencil);
    clip->setCameraMask(4, true);
    EXPECT_EQ(clip->getCameraMask(), 4);
    EXPECT_EQ(stencil->getCameraMask(), 4);
    EXPECT_EQ(stencilChild->getCameraMask(), 4);
    clip->setCameraMask(2, false);
    EXPECT_EQ(stencil->getCameraMask(), 2);
    EXPECT_EQ(stencilChild->getCameraMask(), 4);
}

// With no stencil, the child is drawn directly and nothing reaches render queue 0.
TEST_F(ClippingNodeStencil, WithoutAStencilTheChildrenDrawUnclipped) {
    ClippingNode* clip = ClippingNode::create();
    clip->addChild(makeNode<DrawProbe>("child"));
    clip->visit(renderer(), Mat4::IDENTITY, 0);
    EXPECT_EQ(takeDrawn(), (std::vector<std::string>{"child"}));
    EXPECT_EQ(renderer()->getRenderQueue(0).size(), 0u) << "no stencil commands";
}

// The stencil is added before the children but is not one of them. It is drawn first, then the
// children by z order: "back" (-1) before "front" (1), whatever order they were added in.
TEST_F(ClippingNodeStencil, VisitDrawsTheStencilBeforeTheChildrenInSortedOrder) {
    ClippingNode* clip = ClippingNode::create(makeNode<DrawProbe>("stencil"));
    clip->addChild(makeNode<DrawProbe>("front"), 1);
    clip->addChild(makeNode<DrawProbe>("back"), -1);
    clip->setVisible(false);
    clip->visit(renderer(), Mat4::IDENTITY, 0);
    EXPECT_TRUE(takeDrawn().empty()) << "invisible";
    clip->setVisible(true);
    clip->visit(renderer(), Mat4::IDENTITY, 0);
    EXPECT_EQ(takeDrawn(), (std::vector<std::string>{"stencil", "back", "front"}));
    renderer()->render();
}

}  // namespace
}  // namespace dk::test
