// Children removed, added or reordered while their parent walks its child list: the walk goes on over
// the children it started with, skips those no longer attached, frees none of them under itself
// (ASan checks the frees) and, while nothing changes, holds no reference of its own.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/base/RefPtr.h"
#include "engine/scene/ChildWalk.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "engine/scene/ProtectedNode.h"
#include "tests/engine/scene/NodeTestSupport.h"

namespace dk::test {
namespace {

using Names = std::vector<std::string>;

// Names drawn in this visit; names, not pointers, because a drawn node may be freed before the check.
Names s_drawn;

// A node that logs its draw, notes the references it had then, and runs a hook.
template <class Base>
class HookProbe : public Base {
public:
    explicit HookProbe(const std::string& name) { this->setName(name); }
    void draw(Renderer*, const Mat4&, std::uint32_t) override {
        s_drawn.push_back(this->getName());
        referencesAtDraw = this->getReferenceCount();
        if (hook) {
            const std::function<void()> run = hook;  // the hook may free this node's copy of itself
            run();
        }
    }
    std::function<void()> hook;
    unsigned referencesAtDraw = 0;
};

using Probe = HookProbe<Node>;
using ProtectedProbe = HookProbe<ProtectedNode>;

class ChildWalks : public SceneGraphTest {
public:  // the cases' hooks reach the tree through the fixture
    void SetUp() override { s_drawn.clear(); }

    // Parent "P" under a grandparent, with children a (z -1), b (0), c (1), d (2); only the tree holds
    // them once the pool is drained.
    void build() {
        grandparent = dk::retained(Node::create());
        parent = makeNode<Probe>("P");
        grandparent->addChild(parent);
        for (const auto& [name, z] : {std::pair{"a", -1}, {"b", 0}, {"c", 1}, {"d", 2}}) {
            auto* child = makeNode<Probe>(name);
            parent->addChild(child, z);
            kids[name] = child;
        }
        drainPool();
    }

    Names visit() {
        s_drawn.clear();
        grandparent->visit();
        return s_drawn;
    }

    Names childNames() const {
        Names names;
        for (Node* child : parent->getChildren()) names.push_back(child->getName());
        return names;
    }

    RefPtr<Node> grandparent;
    Probe* parent = nullptr;
    std::map<std::string, Probe*> kids;
};

TEST_F(ChildWalks, ChangesDuringAVisitKeepTheWalkOnTheChildrenItStartedWith) {
    struct Case {
        const char* what;
        std::function<void(ChildWalks&)> arm;
        Names drawn;  // this visit
        Names children;  // the parent's list afterwards
        Names nextVisit;  // what the next visit draws
    };
    const std::vector<Case> cases = {
        {"a child removes itself",
         [](ChildWalks& t) { t.kids["b"]->hook = [&t] { t.kids["b"]->removeFromParent(); }; },
         {"a", "P", "b", "c", "d"},
         {"a", "c", "d"},
         {"a", "P", "c", "d"}},
        {"a child removes a later sibling",
         [](ChildWalks& t) { t.kids["b"]->hook = [&t] { t.parent->removeChild(t.kids["c"]); }; },
         {"a", "P", "b", "d"},
         {"a", "b", "d"},
         {"a", "P", "b", "d"}},
        {"a child removes an earlier sibling",
         [](ChildWalks& t) { t.kids["c"]->hook = [&t] { t.parent->removeChild(t.kids["a"]); }; },
         {"a", "P", "b", "c", "d"},
         {"b", "c", "d"},
         {"P", "b", "c", "d"}},
        {"a child removes every sibling",
         [](ChildWalks& t) { t.kids["b"]->hook = [&t] { t.parent->removeAllChildren(); }; },
         {"a", "P", "b"},
         {},
         {"P"}},
        {"the parent removes a child it has not visited yet",
         [](ChildWalks& t) { t.parent->hook = [&t] { t.parent->removeChild(t.kids["c"]); }; },
         {"a", "P", "b", "d"},
         {"a", "b", "d"},
         {"a", "P", "b", "d"}},
        {"a child adds a sibling, walked from the next visit on",
         [](ChildWalks& t) {
             t.kids["b"]->hook = [&t] {
                 t.kids["b"]->hook = nullptr;
                 t.parent->addChild(makeNode<Probe>("e"), 0);
             };
         },
         {"a", "P", "b", "c", "d"},
         {"a", "b", "c", "d", "e"},
         {"a", "P", "b", "e", "c", "d"}},
        {"a child reorders a sibling and the list is sorted at once",
         [](ChildWalks& t) {
             t.kids["b"]->hook = [&t] {
                 t.kids["b"]->hook = nullptr;
                 t.kids["d"]->setLocalZOrder(-5);
                 t.parent->sortChildren();
             };
         },
         {"a", "P", "b", "c", "d"},
         {"d", "a", "b", "c"},
         {"d", "a", "P", "b", "c"}},
        {"a child removes and re-adds a sibling, which is walked at its old place",
         [](ChildWalks& t) {
             t.kids["b"]->hook = [&t] {
                 t.kids["b"]->hook = nullptr;
                 const RefPtr<Node> keep(t.kids["c"]);
                 t.parent->removeChild(keep, false);
                 t.parent->addChild(keep, 1);
             };
         },
         {"a", "P", "b", "c", "d"},
         {"a", "b", "d", "c"},
         {"a", "P", "b", "c", "d"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        build();
        c.arm(*this);
        EXPECT_EQ(visit(), c.drawn);
        EXPECT_EQ(childNames(), c.children);
        EXPECT_EQ(visit(), c.nextVisit);
        grandparent = nullptr;
        kids.clear();
        drainPool();
    }
}

TEST_F(ChildWalks, TheGrandparentRemovingTheParentLetsTheParentFinishItsWalk) {
    build();
    kids["b"]->hook = [this] { parent->removeFromParent(); };  // the parent's last hold
    EXPECT_EQ(visit(), (Names{"a", "P", "b", "c", "d"}));
    EXPECT_EQ(grandparent->getChildCount(), 0u);
}

TEST_F(ChildWalks, AVisitThatChangesNothingHoldsNoReferenceOfItsOwn) {
    build();
    visit();
    for (const auto& [name, kid] : kids) EXPECT_EQ(kid->referencesAtDraw, 1u) << name;  // the parent's only
    EXPECT_EQ(parent->referencesAtDraw, 1u);
}

TEST_F(ChildWalks, ProtectedChildrenRemovedDuringAVisitAreSkippedAndKeptAlive) {
    auto root = dk::retained(Node::create());
    auto* node = makeNode<ProtectedProbe>("node");
    root->addChild(node);
    auto* before = makeNode<Probe>("protected -1");
    auto* self = makeNode<Probe>("protected 1");
    auto* later = makeNode<Probe>("protected 2");
    node->addProtectedChild(before, -1);
    node->addProtectedChild(self, 1);
    node->addProtectedChild(later, 2);
    node->addChild(makeNode<Probe>("normal 3"), 3);
    drainPool();

    // The node's own draw removes a protected child it has not walked yet; a protected child removes
    // every normal child and then itself.
    node->hook = [node, later] { node->removeProtectedChild(later); };
    self->hook = [node, self] {
        node->removeAllChildren();
        node->removeProtectedChild(self);
    };
    s_drawn.clear();
    root->visit();
    EXPECT_EQ(s_drawn, (Names{"protected -1", "node", "protected 1"}));
    EXPECT_EQ(node->getProtectedChildren().size(), 1u);
    EXPECT_EQ(node->getChildCount(), 0u);
    EXPECT_EQ(before->referencesAtDraw, 1u);
}

// A node whose colour refresh and lifecycle hooks can run a test's code.
class HookNode : public Node {
public:
    void updateColor() override {
        if (onColour) onColour();
    }
    std::function<void()> onColour;
};

TEST_F(ChildWalks, EnterExitAndCascadeWalksSurviveSiblingsLeaving) {
    struct Case {
        const char* what;
        std::function<void(Node* parent, HookNode* first)> arm;
        std::function<void(Node* parent)> walk;
    };
    const auto removeAll = [](Node* p) { return [p] { p->removeAllChildren(false); }; };
    const std::vector<Case> cases = {
        {"enter", [&](Node* p, HookNode* f) { f->setOnEnterCallback(removeAll(p)); }, [](Node* p) { p->onEnter(); }},
        {"exit",
         [&](Node* p, HookNode* f) {
             p->onEnter();
             f->setOnExitCallback(removeAll(p));
         },
         [](Node* p) { p->onExit(); }},
        {"opacity cascade",
         [&](Node* p, HookNode* f) {
             p->setOpacityCascading(true);
             f->onColour = removeAll(p);
         },
         [](Node* p) { p->setOpacity(128); }},
        {"colour cascade",
         [&](Node* p, HookNode* f) {
             p->setColorCascading(true);
             f->onColour = removeAll(p);
         },
         [](Node* p) { p->setColor(Color3B(10, 20, 30)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto parent = dk::retained(Node::create());
        auto* first = makeNode<HookNode>();
        parent->addChild(first);
        parent->addChild(Node::create());
        Node* last = Node::create();
        parent->addChild(last);
        auto keepLast = dk::retained(last);  // to see that the walk skipped it; the middle one is freed
        drainPool();
        c.arm(parent, first);
        const bool wasRunning = last->isRunning();
        const GLubyte opacity = last->getDisplayedOpacity();
        c.walk(parent);
        EXPECT_EQ(parent->getChildCount(), 0u);
        EXPECT_EQ(last->isRunning(), wasRunning);  // a removed child is no longer walked
        EXPECT_EQ(last->getDisplayedOpacity(), opacity);
        if (parent->isRunning()) parent->onExit();
    }
}

int s_componentUpdates = 0;

class RemovingComponent : public Component {
public:
    explicit RemovingComponent(const std::string& name) { setName(name); }
    void update(float) override {
        ++s_componentUpdates;
        if (getOwner()) getOwner()->removeAllComponents();
    }
};

TEST_F(ChildWalks, AComponentRemovingEveryComponentMidUpdateFreesNoneUnderTheWalk) {
    auto node = dk::retained(Node::create());
    for (const char* name : {"one", "two", "three"}) {
        auto* component = new RemovingComponent(name);
        component->init();
        component->autorelease();
        node->addComponent(component);
    }
    drainPool();  // the container holds the only references
    s_componentUpdates = 0;
    node->update(0.016f);
    EXPECT_EQ(s_componentUpdates, 3);  // the walk updates every component it started with
    EXPECT_EQ(node->getComponent("one"), nullptr);
    node->update(0.016f);
    EXPECT_EQ(s_componentUpdates, 3);
}

}  // namespace
}  // namespace dk::test
