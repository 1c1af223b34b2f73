/*
 * Checks the order in which visit() queues nodes for drawing, with ordinary and protected children
 * sorted by local z and then by arrival, and how visibility, camera masks and dirty flags change
 * that walk. DrawProbe and ProtectedProbe report each draw to the recording renderer. takeDrawn()
 * reads the names back in order and clears them, so each visit is checked on its own. Further
 * tests cover sortNodes, the arrival counter wrapping, and how ProtectedNode passes opacity,
 * colour, global z, lookup, removal and enter/exit to its protected children.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Camera.h"
#include "engine/scene/Node.h"
#include "engine/scene/ProtectedNode.h"
#include "engine/scene/SortNodes.h"
#include "tests/engine/scene/NodeTestSupport.h"

namespace dk::test {
namespace {

using Names = std::vector<std::string>;

class NodeVisit : public SceneGraphTest {};

// Like DrawProbe but a ProtectedNode, so its protected children are drawn around its own draw.
class ProtectedProbe : public ProtectedNode {
public:
    explicit ProtectedProbe(const std::string& name) { setName(name); }
    void draw(Renderer* renderer, const Mat4&, std::uint32_t) override { renderer->recordDraw(this); }
};

// Children of both kinds with negative z come before the node, and those with positive z come
// after. At z -1 the normal child precedes the protected one; at z 1 the protected one comes
// first.
TEST_F(NodeVisit, ProtectedChildrenInterleave) {
    auto* node = makeNode<ProtectedProbe>("node");
    node->addChild(makeNode<DrawProbe>("normal 1"), 1);
    node->addChild(makeNode<DrawProbe>("normal -1"), -1);
    node->addProtectedChild(makeNode<DrawProbe>("protected 1"), 1);
    node->addProtectedChild(makeNode<DrawProbe>("protected -1"), -1);
    node->visit();
    EXPECT_EQ(takeDrawn(), (Names{"normal -1", "protected -1", "node", "protected 1", "normal 1"}));
    // The ordinary child operations do not see protected children.
    EXPECT_EQ(node->getChildCount(), 2u);
    EXPECT_EQ(node->getProtectedChildren().size(), 2u);
}

// A hidden node skips its own draw and all its children of either kind, while its visible siblings
// still draw.
TEST_F(NodeVisit, InvisibleNodesQueueNothing) {
    auto* node = makeNode<ProtectedProbe>("node");
    node->addProtectedChild(makeNode<DrawProbe>("protected"));
    node->addChild(makeNode<DrawProbe>("normal"));
    node->setVisible(false);
    node->visit();
    EXPECT_TRUE(takeDrawn().empty());

    Node* plain = Node::create();
    auto* hidden = makeNode<DrawProbe>("hidden");
    hidden->addChild(makeNode<DrawProbe>("below hidden"));
    hidden->setVisible(false);
    plain->addChild(hidden);
    plain->addChild(makeNode<DrawProbe>("shown"));
    plain->visit();
    EXPECT_EQ(takeDrawn(), (Names{"shown"}));
}

// The parent's mask 2 does not match the camera's flag, so its draw is skipped. The walk still
// reaches the child, whose mask is still the default 1.
TEST_F(NodeVisit, CameraMaskSkipsTheNodeButNotItsMatchingChildren) {
    Camera* camera = Camera::create();  // flag 1
    Camera::setVisitingCamera(camera);
    auto* parent = makeNode<DrawProbe>("parent");
    auto* child = makeNode<DrawProbe>("child");
    parent->addChild(child);
    parent->setCameraMask(2, false);
    parent->visit();
    EXPECT_EQ(takeDrawn(), (Names{"child"}));

    // Applied to the children, the mask hides the whole subtree.
    parent->setCameraMask(2, true);
    EXPECT_EQ(child->getCameraMask(), 2);
    parent->visit();
    EXPECT_TRUE(takeDrawn().empty());

    // Without a visiting camera everything draws.
    Camera::setVisitingCamera(nullptr);
    parent->visit();
    EXPECT_EQ(takeDrawn(), (Names{"parent", "child"}));
}

// A masked node keeps its dirty flag rather than clearing it, so the skipped work happens on the
// first visit that matches.
TEST_F(NodeVisit, MaskedNodeKeepsItsDirtyFlags) {
    Camera::setVisitingCamera(Camera::create());
    Node* node = Node::create();
    node->setPosition(5, 0);
    node->setCameraMask(2);
    node->visit();
    EXPECT_EQ(node->getModelViewTransform().m[12], 0);  // not computed for nobody

    node->setCameraMask(1);
    node->visit();  // the change made while masked is still pending, so it is computed now
    EXPECT_EQ(node->getModelViewTransform().m[12], 5);
}

TEST_F(NodeVisit, ModelViewIsParentTimesOwn) {
    Node* root = Node::create();
    Node* child = Node::create();
    root->addChild(child);
    root->setPosition(10, 0);
    child->setPosition(0, 7);
    root->visit();
    // The child's model-view is the parent's (10, 0) times its own (0, 7), giving translation (10,
    // 7).
    EXPECT_EQ(child->getModelViewTransform().m[12], 10);
    EXPECT_EQ(child->getModelViewTransform().m[13], 7);
    // A change on the parent reaches the child through the flags.
    root->setPosition(20, 0);
    root->visit();
    EXPECT_EQ(child->getModelViewTransform().m[12], 20);
}

TEST_F(NodeVisit, ArrivalCounterWrap) {
    Node* parent = Node::create();
    auto* older = makeNode<DrawProbe>("older");
    auto* newer = makeNode<DrawProbe>("newer");
    Node::setArrivalCounter(0xFFFFFFFEu);
    parent->addChild(older);  // takes 0xFFFFFFFF
    parent->addChild(newer);  // the counter wraps: takes 0
    EXPECT_EQ(Node::getArrivalCounter(), 0u);
    parent->visit();
    // Equal z is ordered by arrival, and the wrapped 0 is lower than 0xFFFFFFFF, so the node added
    // later draws first.
    EXPECT_EQ(takeDrawn(), (Names{"newer", "older"}));
}

TEST_F(NodeVisit, SortNodesOrdersByZThenArrival) {
    Vector<Node*> nodes;
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    // a, b and c take arrivals in that order, so a precedes c at equal z whatever order they are
    // pushed in.
    for (Node* n : {a, b, c}) n->updateArrivalOrder();
    a->applyLocalZOrder(1);
    b->applyLocalZOrder(-2);
    c->applyLocalZOrder(1);
    nodes.pushBack(c);
    nodes.pushBack(a);
    nodes.pushBack(b);
    sortNodes(nodes);
    EXPECT_EQ(nodes.at(0), b);  // negative z in the high half sorts first
    EXPECT_EQ(nodes.at(1), a);  // equal z: earlier arrival first
    EXPECT_EQ(nodes.at(2), c);
    EXPECT_LT(b->getOrderKey(), 0);
}

// reorderProtectedChild with an unchanged z of 1 gives a a new arrival behind b. Moving b to -3
// puts it before the node itself.
TEST_F(NodeVisit, ReorderProtectedChildWithSameZMovesItBehind) {
    auto* node = makeNode<ProtectedProbe>("node");
    auto* a = makeNode<DrawProbe>("a");
    auto* b = makeNode<DrawProbe>("b");
    node->addProtectedChild(a, 1);
    node->addProtectedChild(b, 1);
    node->visit();
    EXPECT_EQ(takeDrawn(), (Names{"node", "a", "b"}));
    node->reorderProtectedChild(a, 1);
    node->visit();
    EXPECT_EQ(takeDrawn(), (Names{"node", "b", "a"}));
    node->reorderProtectedChild(b, -3);
    node->visit();
    EXPECT_EQ(takeDrawn(), (Names{"b", "node", "a"}));
}

TEST_F(NodeVisit, ProtectedChildrenFollowOpacityAndColourEvenWithoutCascade) {
    ProtectedNode* node = ProtectedNode::create();
    Node* normal = Node::create();
    Node* guarded = Node::create();
    node->addChild(normal);
    node->addProtectedChild(guarded);
    // Protected children take the node's opacity and colour with cascade off, while ordinary
    // children keep 255 and white.
    node->setOpacity(128);
    node->setColor(Color3B(255, 0, 100));
    EXPECT_EQ(guarded->getDisplayedOpacity(), 128);
    EXPECT_EQ(guarded->getDisplayedColor(), Color3B(255, 0, 100));
    EXPECT_EQ(normal->getDisplayedOpacity(), 255);
    EXPECT_EQ(normal->getDisplayedColor(), Color3B::WHITE);

    // Turning cascade on and off again resets every child, protected ones included.
    node->setOpacityCascading(true);
    EXPECT_EQ(normal->getDisplayedOpacity(), 128);
    node->setOpacityCascading(false);
    EXPECT_EQ(normal->getDisplayedOpacity(), 255);
    EXPECT_EQ(guarded->getDisplayedOpacity(), 255);
    node->setColorCascading(true);
    node->setColorCascading(false);
    EXPECT_EQ(guarded->getDisplayedColor(), Color3B::WHITE);
}

TEST_F(NodeVisit, ProtectedLookupRemovalAndGlobalZ) {
    ProtectedNode* node = ProtectedNode::create();
    Node* first = Node::create();
    Node* second = Node::create();
    node->addProtectedChild(first, 0, 7);
    node->addProtectedChild(second, 0, 7);
    // With two protected children on tag 7, lookup returns the one added first.
    EXPECT_EQ(node->getProtectedChildByTag(7), first);
    EXPECT_EQ(first->getParent(), node);

    second->setGlobalZOrder(9);
    // The node's global z overwrites the value each protected child had, 9 included.
    node->setGlobalZOrder(3);
    EXPECT_EQ(first->getGlobalZOrder(), 3);
    EXPECT_EQ(second->getGlobalZOrder(), 3);

    Node* stranger = Node::create();
    node->removeProtectedChild(stranger);
    node->removeProtectedChildByTag(99);
    EXPECT_EQ(node->getProtectedChildren().size(), 2u);

    // Removing by tag takes only the first match, so second is then found under 7.
    node->removeProtectedChildByTag(7);
    EXPECT_EQ(node->getProtectedChildByTag(7), second);
    EXPECT_EQ(first->getParent(), nullptr);
    node->removeAllProtectedChildren();
    EXPECT_TRUE(node->getProtectedChildren().empty());
    EXPECT_EQ(second->getParent(), nullptr);
}

TEST_F(NodeVisit, ProtectedChildrenEnterAndExitWithTheNode) {
    ProtectedNode* node = ProtectedNode::create();
    Node* early = Node::create();
    node->addProtectedChild(early);
    // A protected child added before onEnter is not running until the node enters.
    EXPECT_FALSE(early->isRunning());
    node->onEnter();
    node->onEnterTransitionEnd();
    EXPECT_TRUE(early->isRunning());

    Node* late = Node::create();
    int transitionEnds = 0;
    late->setOnEnterTransitionDidFinishCallback([&] { ++transitionEnds; });
    node->addProtectedChild(late);
    // Added to a node that has entered and whose transition ended, the child enters at once and
    // gets the transition callback once. Removal runs its exit callback.
    EXPECT_TRUE(late->isRunning());
    EXPECT_EQ(transitionEnds, 1);

    int exits = 0;
    late->setOnExitCallback([&] { ++exits; });
    node->removeProtectedChild(late);
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(late->isRunning());

    node->onExit();
    EXPECT_FALSE(early->isRunning());
}

}  // namespace
}  // namespace dk::test
