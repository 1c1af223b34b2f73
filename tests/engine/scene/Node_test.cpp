/*
 * Checks the basic node tree: defaults, how the shorter add forms reach the named addChild, child
 * order by local z and arrival, entering and exiting with a running parent, and removal with and
 * without cleanup. It also covers lookups by tag, name and path pattern, user objects, walks that
 * survive sibling removal, refused adds, insertChild and shared program states. Nodes come from
 * create() and are autoreleased. Tests that keep a node past a pool drain hold a dk::retained
 * reference, and drainPool() is called where only the tree should own the children, so ASan sees
 * any early free. ChildPatterns builds one fixed named tree for forEachChildMatching.
 */
#include "engine/scene/Node.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Scheduler.h"
#include "engine/core/base/RefPtr.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/scene/Scene.h"
#include "engine/scene/actions/ActionManager.h"
#include "engine/scene/actions/DelayTime.h"
#include "engine/scene/actions/RepeatForever.h"
#include "tests/engine/scene/NodeTestSupport.h"

namespace dk::test {
namespace {

class NodeTree : public SceneGraphTest {};

// The description gives the class and the tag only, and follows later tag changes.
TEST_F(NodeTree, NewNodeDefaults) {
    Node* node = Node::create();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getTag(), -1);
    EXPECT_EQ(node->getName(), "");
    EXPECT_EQ(node->getCameraMask(), 1);
    EXPECT_EQ(node->getOpacity(), 255);
    EXPECT_EQ(node->getDisplayedOpacity(), 255);
    EXPECT_EQ(node->getColor(), Color3B::WHITE);
    EXPECT_EQ(node->getDisplayedColor(), Color3B::WHITE);
    EXPECT_EQ(node->getScaleX(), 1.0f);
    EXPECT_EQ(node->getScaleY(), 1.0f);
    EXPECT_EQ(node->getScaleZ(), 1.0f);
    EXPECT_TRUE(node->isVisible());
    EXPECT_EQ(node->getParent(), nullptr);
    EXPECT_FALSE(node->isRunning());
    EXPECT_EQ(node->getDescription(), "<Node | Tag = -1");
    node->setTag(7);
    EXPECT_EQ(node->getDescription(), "<Node | Tag = 7");
}

// A subclass that overrides only the named form must still see the short forms' adds.
class NamedAddRecorder : public Node {
public:
    using Node::addChild;
    // Records name@z and forwards, so each add form is seen with the z and name it ends up using.
    void addChild(Node* child, int localZOrder, const std::string& name) override {
        seen.push_back(name + "@" + std::to_string(localZOrder));
        Node::addChild(child, localZOrder, name);
    }
    std::vector<std::string> seen;
};

TEST_F(NodeTree, ShortAddFormsGoThroughTheNamedForm) {
    // Lives on the stack rather than in the pool; the test removes its children by hand at the
    // end.
    NamedAddRecorder root;
    Node* a = Node::create();
    a->setName("a");
    a->setLocalZOrder(3);
    Node* b = Node::create();
    b->setName("b");
    // The one-argument form takes a's own local z 3 and its name. The two-argument form uses -2
    // and overwrites b's z.
    root.addChild(a);
    root.addChild(b, -2);
    EXPECT_EQ(root.seen, (std::vector<std::string>{"a@3", "b@-2"}));
    EXPECT_EQ(root.getChildCount(), 2);
    EXPECT_EQ(b->getLocalZOrder(), -2);
    root.removeAllChildren();
}

TEST_F(NodeTree, EqualZChildrenKeepAddOrderAndNegativeComesFirst) {
    Node* root = Node::create();
    root->addChild(makeNode<DrawProbe>("a"), 0);
    root->addChild(makeNode<DrawProbe>("b"), 0);
    root->addChild(makeNode<DrawProbe>("below"), -1);
    // getChildren is in add order until a sort.
    EXPECT_EQ(root->getChildren().at(2)->getName(), "below");
    root->visit();
    // visit() sorts by z and then arrival: below (z -1) comes before a and b, which keep their add
    // order.
    EXPECT_EQ(takeDrawn(), (std::vector<std::string>{"below", "a", "b"}));
    EXPECT_EQ(root->getChildren().at(0)->getName(), "below");
}

TEST_F(NodeTree, ReorderWithSameZMovesLastButSetLocalZOrderDoesNot) {
    Node* root = Node::create();
    auto* a = makeNode<DrawProbe>("a");
    auto* b = makeNode<DrawProbe>("b");
    root->addChild(a, 0);
    root->addChild(b, 0);

    a->setLocalZOrder(0);  // unchanged: keeps its place
    root->visit();
    EXPECT_EQ(takeDrawn(), (std::vector<std::string>{"a", "b"}));

    root->reorderChild(a, 0);  // same z, new arrival: after b
    root->visit();
    EXPECT_EQ(takeDrawn(), (std::vector<std::string>{"b", "a"}));

    // A real change of z and back again also moves it behind its equal-z sibling.
    b->setLocalZOrder(3);
    b->setLocalZOrder(0);
    root->visit();
    EXPECT_EQ(takeDrawn(), (std::vector<std::string>{"a", "b"}));
}

// One row gives whether the parent has entered, whether its transition finished, and which child
// callbacks should fire on addChild.
struct EnterCase {
    const char* label;
    bool parentRunning;
    bool transitionFinished;
    bool expectEnter;
    bool expectTransitionEnd;
};

TEST_F(NodeTree, AddingToARunningParentEntersTheChild) {
    const EnterCase cases[] = {
        {"stopped parent", false, false, false, false},
        {"running parent", true, false, true, false},
        {"running parent, transition finished", true, true, true, true},
    };
    for (const EnterCase& c : cases) {
        SCOPED_TRACE(c.label);
        Node* parent = Node::create();
        if (c.parentRunning) parent->onEnter();
        if (c.transitionFinished) parent->onEnterTransitionEnd();

        Node* child = Node::create();
        int entered = 0, transitionEnded = 0;
        child->setOnEnterCallback([&] { ++entered; });
        child->setOnEnterTransitionDidFinishCallback([&] { ++transitionEnded; });
        parent->addChild(child);
        EXPECT_EQ(entered, c.expectEnter ? 1 : 0);
        EXPECT_EQ(transitionEnded, c.expectTransitionEnd ? 1 : 0);
        EXPECT_EQ(child->isRunning(), c.expectEnter);
        // Balances the onEnter above.
        if (c.parentRunning) parent->onExit();
    }
}

// The child's onEnter runs before the parent marks itself running, so the callback sees false.
TEST_F(NodeTree, RunningIsSetOnlyAfterTheChildrenEntered) {
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    bool parentRunningDuringChildEnter = true;
    child->setOnEnterCallback([&] { parentRunningDuringChildEnter = parent->isRunning(); });
    parent->onEnter();
    EXPECT_FALSE(parentRunningDuringChildEnter);
    EXPECT_TRUE(parent->isRunning());
    EXPECT_TRUE(child->isRunning());
    parent->onExit();
    EXPECT_FALSE(child->isRunning());
}

// Removal with cleanup stops the child's timers and actions for good; without cleanup they stay,
// paused by onExit, and resume at the next onEnter.
TEST_F(NodeTree, RemoveWithAndWithoutCleanup) {
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    ActionManager* actions = Director::getInstance()->getActionManager();

    for (bool cleanup : {true, false}) {
        SCOPED_TRACE(cleanup ? "cleanup" : "no cleanup");
        Node* parent = Node::create();
        parent->onEnter();
        Node* child = Node::create();
        auto keepChild = dk::retained(child);  // the test keeps using it after removal
        parent->addChild(child);
        int fires = 0;
        // Interval 0 fires on every scheduler update, and the endless delay keeps exactly one
        // action on the child.
        child->schedule([&](float) { ++fires; }, 0.0f, "tick");
        child->runAction(RepeatForever::create(DelayTime::create(1.0f)));
        scheduler->update(0.1f);
        scheduler->update(0.1f);
        ASSERT_GT(fires, 0);
        ASSERT_EQ(actions->getNumberOfRunningActionsInTarget(child), 1u);
        ASSERT_FALSE(actions->isTargetPaused(child));

        // Either way the child is exited and detached, so its timer stops firing.
        parent->removeChild(child, cleanup);
        EXPECT_EQ(child->getParent(), nullptr);
        EXPECT_FALSE(child->isRunning());
        const int firesAtRemoval = fires;
        scheduler->update(0.1f);
        scheduler->update(0.1f);
        EXPECT_EQ(fires, firesAtRemoval);

        if (cleanup) {
            EXPECT_EQ(actions->getNumberOfRunningActionsInTarget(child), 0u);
        } else {
            EXPECT_EQ(actions->getNumberOfRunningActionsInTarget(child), 1u);
            EXPECT_TRUE(actions->isTargetPaused(child));
            Node* other = Node::create();
            other->onEnter();
            // Adding it to a running parent enters the child again, which unpauses its action and
            // resumes the timer. The final removal with cleanup stops both before the loop moves
            // on.
            other->addChild(child);
            EXPECT_FALSE(actions->isTargetPaused(child));
            scheduler->update(0.1f);
            EXPECT_GT(fires, firesAtRemoval);
            other->onExit();
            other->removeChild(child, true);
        }
        parent->onExit();
    }
}

TEST_F(NodeTree, RemovingSomethingThatIsNotAChildChangesNothing) {
    Node* parent = Node::create();
    Node* child = Node::create();
    Node* stranger = Node::create();
    Node* strangersParent = Node::create();
    strangersParent->addChild(stranger);
    parent->addChild(child, 0, 5);

    // None of these is a child of parent: the stranger stays with its own parent, and parent keeps
    // its one child.
    parent->removeChild(stranger);
    parent->removeChildByTag(99);
    parent->removeChildByName("nobody");
    EXPECT_EQ(parent->getChildCount(), 1u);
    EXPECT_EQ(stranger->getParent(), strangersParent);

    parent->removeChildByTag(5);
    EXPECT_EQ(parent->getChildCount(), 0u);
    child = Node::create();
    parent->addChild(child, 0, "named");
    EXPECT_EQ(parent->getChildByName("named"), child);
    // Names match exactly, so "name" does not find "named".
    EXPECT_EQ(parent->getChildByName("name"), nullptr);
    parent->removeChildByName("named");
    EXPECT_EQ(parent->getChildCount(), 0u);
    Node::create()->removeFromParent();  // no parent: nothing happens
}

// Lookups look one level down only: the grandchild's tag 2 and name are found from a, not from
// root.
TEST_F(NodeTree, GetChildByTagAndNameSearchDirectChildrenOnly) {
    Node* root = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    Node* grandchild = Node::create();
    root->addChild(a, 0, 1);
    root->addChild(b, 0, 1);
    a->addChild(grandchild, 0, 2);
    grandchild->setName("deep");
    EXPECT_EQ(root->getChildByTag(1), a);  // first in the current order
    EXPECT_EQ(root->getChildByTag(2), nullptr);
    EXPECT_EQ(root->getChildByName("deep"), nullptr);
    EXPECT_EQ(a->getChildByName("deep"), grandchild);
}

TEST_F(NodeTree, GetScene) {
    Scene* scene = Scene::create();
    Node* level1 = Node::create();
    Node* level2 = Node::create();
    Node* level3 = Node::create();
    scene->addChild(level1);
    level1->addChild(level2);
    level2->addChild(level3);
    Node* plainRoot = Node::create();
    Node* underPlain = Node::create();
    plainRoot->addChild(underPlain);

    struct Case {
        const char* label;
        Node* node;
        Scene* expected;
    } cases[] = {
        {"a scene has no parent", scene, nullptr},
        {"three levels under a scene", level3, scene},
        {"root is not a scene", underPlain, nullptr},
        {"lone node", Node::create(), nullptr},
    };
    // A scene has no parent, so its own getScene is null. A tree rooted at a plain node also gives
    // null.
    for (const Case& c : cases) EXPECT_EQ(c.node->getScene(), c.expected) << c.label;
}

class ChildPatterns : public NodeTree {
protected:
    // root
    //  |- item1
    //  |   |- item2
    //  |   |   `- item3
    //  |   `- box
    //  |- item
    //  `- box
    //      `- item4
    void SetUp() override {
        root = Node::create();
        Node* item1 = named("item1", root);
        Node* item2 = named("item2", item1);
        named("item3", item2);
        named("box", item1);
        named("item", root);
        Node* box = named("box", root);
        named("item4", box);
    }
    // Makes an autoreleased child with the given name under parent and returns it, so SetUp can
    // chain levels.
    Node* named(const char* name, Node* parent) {
        Node* n = Node::create();
        n->setName(name);
        parent->addChild(n);
        return n;
    }
    // Collects names in the order the search reports them. The callback returns true once
    // stopAfter names are held, which ends the search.
    std::vector<std::string> find(const std::string& pattern, std::size_t stopAfter = 100) {
        std::vector<std::string> found;
        root->forEachChildMatching(pattern, [&](Node* n) {
            found.push_back(n->getName());
            return found.size() >= stopAfter;
        });
        return found;
    }
    Node* root = nullptr;
};

// "/" separates levels, each segment must match a whole name, and a leading "//" searches at every
// depth. The hits in the first row come depth first.
TEST_F(ChildPatterns, Table) {
    using Names = std::vector<std::string>;
    const struct {
        const char* pattern;
        Names expected;
    } cases[] = {
        {"//item[0-9]+", {"item1", "item2", "item3", "item4"}},  // every depth
        {"item", {"item"}},  // the whole name: not item1
        {"item[0-9]", {"item1"}},  // direct children only
        {"box/item[0-9]", {"item4"}},  // grandchildren under a matching child
        {"item1/item2", {"item2"}},
        {"item1/.*", {"item2", "box"}},
        {"item2/..", {"item2"}},  // read as [[:alnum:]]+/item2
        {"//item3/..", {"item3"}},  // recursive form of the same
        {"//box", {"box", "box"}},
        {"nothing", {}},
        {"//[", {}},  // malformed expression: nothing found, no exception
    };
    // stopAfter defaults to 100, more than the eight nodes in the tree, so no row is cut short.
    for (const auto& c : cases) EXPECT_EQ(find(c.pattern), c.expected) << c.pattern;
}

TEST_F(ChildPatterns, CallbackTrueStopsTheSearch) {
    // The search stops as soon as the second name is collected.
    EXPECT_EQ(find("//item[0-9]+", 2), (std::vector<std::string>{"item1", "item2"}));
    // An empty callback does nothing.
    root->forEachChildMatching("//item[0-9]+", nullptr);
}

TEST_F(NodeTree, ShortPatternsAreNeverRecursive) {
    // A chain of unnamed nodes: "//" (two characters) is the path "", "", "" from the root: it
    // reaches only the third level. Read recursively it would reach every level.
    Node* root = Node::create();
    Node* parent = root;
    std::vector<Node*> chain;
    // Builds a chain of five unnamed nodes, each the only child of the one before.
    for (int i = 0; i < 5; ++i) {
        Node* n = Node::create();
        parent->addChild(n);
        chain.push_back(n);
        parent = n;
    }
    std::vector<Node*> found;
    root->forEachChildMatching("//", [&](Node* n) {
        found.push_back(n);
        return false;
    });
    EXPECT_EQ(found, (std::vector<Node*>{chain[2]}));

    found.clear();
    root->forEachChildMatching("/", [&](Node* n) {
        found.push_back(n);
        return false;
    });
    // One slash is two empty segments, which reach the second level, chain[1].
    EXPECT_EQ(found, (std::vector<Node*>{chain[1]}));
}

// base is the count before any setUserObject. Setting the same object twice retains it once.
// Replacing it releases it back to base, and clearing releases other.
TEST_F(NodeTree, SetUserObjectRetainsOnce) {
    Node* node = Node::create();
    Node* object = Node::create();
    Node* other = Node::create();
    const auto base = object->getReferenceCount();
    node->setUserObject(object);
    node->setUserObject(object);
    EXPECT_EQ(object->getReferenceCount(), base + 1);
    node->setUserObject(other);
    EXPECT_EQ(object->getReferenceCount(), base);
    EXPECT_EQ(node->getUserObject(), other);
    node->setUserObject(nullptr);
    EXPECT_EQ(other->getReferenceCount(), base);
}

// Hooks that remove siblings while the parent walks its children must not free a node still walked
// (ASan checks the frees).
TEST_F(NodeTree, SiblingRemovalDuringWalksIsSafe) {
    Node* parent = Node::create();
    // Keeps parent alive through the drainPool() calls below.
    auto keepParent = dk::retained(parent);
    std::vector<Node*> kids;
    for (int i = 0; i < 4; ++i) {
        kids.push_back(Node::create());
        parent->addChild(kids.back());
    }
    drainPool();  // only the parent holds the children now
    parent->onEnter();

    int exits = 0;
    for (Node* kid : kids) kid->setOnExitCallback([&] { ++exits; });
    // The first child to exit clears the whole list while onExit is still walking it.
    kids[0]->setOnExitCallback([&, parent] {
        ++exits;
        parent->removeAllChildren();  // frees every sibling the walk still has to visit
    });
    parent->onExit();
    EXPECT_EQ(parent->getChildCount(), 0u);
    EXPECT_EQ(exits, 1);  // the others left while the parent was no longer running

    // The same during enter and during a visit.
    for (int i = 0; i < 3; ++i) parent->addChild(Node::create());
    Node* first = parent->getChildren().at(0);
    drainPool();
    // Here the first child's onEnter empties the list mid-walk.
    first->setOnEnterCallback([parent] { parent->removeAllChildren(); });
    parent->onEnter();
    EXPECT_EQ(parent->getChildCount(), 0u);

    // Draws, then clears every child of its parent, including "late" (z 1), which the walk has not
    // reached yet.
    class Remover : public DrawProbe {
    public:
        void draw(Renderer* r, const Mat4& m, std::uint32_t f) override {
            DrawProbe::draw(r, m, f);
            if (getParent()) getParent()->removeAllChildren();
        }
    };
    auto* remover = makeNode<Remover>();
    remover->setName("remover");
    auto keepRemover = dk::retained(remover);  // the recording renderer keeps its pointer
    // z -1 puts the remover before "late" in the sorted walk.
    parent->addChild(remover, -1);
    parent->addChild(makeNode<DrawProbe>("late"), 1);
    drainPool();
    parent->visit();
    EXPECT_EQ(parent->getChildCount(), 0u);
    EXPECT_EQ(takeDrawn(), (std::vector<std::string>{"remover"}));  // the removed sibling is not drawn
    // Releases the test's reference once the recorded draws have been read.
    keepRemover = nullptr;
    parent->onExit();
}

TEST_F(NodeTree, InvalidAddChildIsRefused) {
    // The threadsafe style runs each death test in a freshly started child process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Node* grandparent = Node::create();
    Node* parent = Node::create();
    Node* child = Node::create();
    Node* elsewhere = Node::create();
    grandparent->addChild(parent);
    parent->addChild(child);

    const struct {
        const char* label;
        Node* target;
        Node* candidate;
    } cases[] = {
        {"null", parent, nullptr},
        {"itself", parent, parent},
        {"an ancestor", child, grandparent},
        {"a node with a parent", elsewhere, child},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each bad add must abort in a debug build with a message containing "refused".
        EXPECT_DEBUG_DEATH(c.target->addChild(c.candidate), "refused");
    }
    // Release builds log and go on; nothing changed.
    EXPECT_EQ(grandparent->getChildCount(), 1u);
    EXPECT_EQ(parent->getChildCount(), 1u);
    EXPECT_EQ(child->getChildCount(), 0u);
    EXPECT_EQ(elsewhere->getChildCount(), 0u);
    EXPECT_EQ(child->getParent(), parent);
    EXPECT_EQ(grandparent->getParent(), nullptr);
}

TEST_F(NodeTree, InsertChildOnlyOrders) {
    Node* parent = Node::create();
    parent->onEnter();
    Node* child = Node::create();
    int entered = 0;
    child->setOnEnterCallback([&] { ++entered; });
    // insertChild only places the child in the list with z 4. No parent is set and the child does
    // not enter, though the parent is running.
    parent->insertChild(child, 4);
    EXPECT_EQ(parent->getChildCount(), 1u);
    EXPECT_EQ(child->getLocalZOrder(), 4);
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(entered, 0);
    parent->onExit();
}

TEST_F(NodeTree, ProgramStateIsSharedPerProgramAndBound) {
    auto program = dk::RefPtr<GLProgram>::adopt(new GLProgram());
    Node* a = Node::create();
    Node* b = Node::create();
    a->setGLProgram(program);
    b->setGLProgram(program);
    ASSERT_NE(a->getGLProgramState(), nullptr);
    // Both nodes get one shared state for the program, and its node binding names b, the last node
    // set.
    EXPECT_EQ(a->getGLProgramState(), b->getGLProgramState());
    EXPECT_EQ(a->getGLProgram(), program);
    EXPECT_EQ(b->getGLProgramState()->getNodeBinding(), b);
    GLProgramState* shared = a->getGLProgramState();
    const auto count = shared->getReferenceCount();
    a->setGLProgram(program);  // same program: nothing
    EXPECT_EQ(shared->getReferenceCount(), count);
    // Clearing the state drops a's reference to it and leaves a with no program.
    a->setGLProgramState(nullptr);
    EXPECT_EQ(shared->getReferenceCount(), count - 1);
    EXPECT_EQ(a->getGLProgram(), nullptr);
}

}  // namespace
}  // namespace dk::test
