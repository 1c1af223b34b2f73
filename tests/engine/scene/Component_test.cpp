/*
 * Tests how a Node keeps named Components: duplicate names are refused, onRemove still sees the
 * owner, removing all components changes whether the node's update is scheduled, enter and exit
 * are passed on, and the owner survives its own update walk. ProbeComponent records each lifecycle
 * callback in order and can run a hook on every update. CountingNode counts the update calls it
 * gets, so the scheduler's effect on the node can be seen. The tests step the Director's shared
 * scheduler by hand through tick.
 */
#include "engine/scene/Component.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/core/base/RefPtr.h"
#include "engine/scene/Node.h"
#include "tests/engine/scene/NodeTestSupport.h"

namespace dk::test {
namespace {

class Components : public SceneGraphTest {
protected:
    // Advances the Director's shared scheduler by one 0.016 s step, so only nodes and components
    // scheduled there are updated; an unscheduled node's counter stays put.
    static void tick() {
        Scheduler* s = Director::getInstance()->getScheduler();
        s->update(0.016f);
    }
};

// Records what happens to it, and what its owner was at each step.
class ProbeComponent : public Component {
public:
    explicit ProbeComponent(const std::string& name) { setName(name); }
    void update(float) override {
        ++updates;
        if (onUpdate) onUpdate(this);
    }
    void onEnter() override { events.push_back("enter"); }
    void onExit() override { events.push_back("exit"); }
    void onAdd() override { events.push_back("add"); }
    void onRemove() override {
        events.push_back("remove");
        // Captured inside the callback, so a test can tell whether the owner was still set while
        // onRemove ran.
        ownerAtRemove = getOwner();
    }
    int updates = 0;
    std::vector<std::string> events;
    Node* ownerAtRemove = nullptr;
    // Optional hook run after the count is raised; when it is empty, update only counts.
    std::function<void(ProbeComponent*)> onUpdate;
};

class CountingNode : public Node {
public:
    // Counts before calling Node::update, which is what reaches the components' update in
    // OwnerStaysAliveThroughTheUpdateWalk.
    void update(float dt) override {
        ++updates;
        Node::update(dt);
    }
    int updates = 0;
};

TEST_F(Components, DuplicateNameIsRefusedAndTheFirstKept) {
    Node* node = Node::create();
    auto* first = makeNode<ProbeComponent>("c");
    auto* second = makeNode<ProbeComponent>("c");
    // Taken before the refused add, so an equal count afterwards shows the refused component took
    // no reference.
    const auto countBefore = second->getReferenceCount();
    EXPECT_TRUE(node->addComponent(first));
    EXPECT_FALSE(node->addComponent(second));
    EXPECT_EQ(node->getComponent("c"), first);
    EXPECT_EQ(second->getReferenceCount(), countBefore);  // not retained
    EXPECT_EQ(second->getOwner(), nullptr);
    EXPECT_EQ(first->getOwner(), node);
    EXPECT_EQ(first->events, (std::vector<std::string>{"add"}));
}

TEST_F(Components, RemoveSeesTheOwnerThenClearsIt) {
    Node* node = Node::create();
    auto* c = makeNode<ProbeComponent>("c");
    node->addComponent(c);
    // Keeps c alive after removeComponent gives up the container's reference, so its fields can
    // still be read; released again below.
    auto keepC = dk::retained(c);
    EXPECT_FALSE(node->removeComponent("other"));
    EXPECT_TRUE(node->removeComponent(c));
    // Equal to node only if onRemove ran before the owner was cleared.
    EXPECT_EQ(c->ownerAtRemove, node);
    EXPECT_EQ(c->getOwner(), nullptr);
    EXPECT_EQ(node->getComponent("c"), nullptr);
    EXPECT_FALSE(node->removeComponent("c"));
    keepC = nullptr;

    // Without a container everything answers false or null.
    Node* bare = Node::create();
    EXPECT_FALSE(bare->removeComponent("c"));
    EXPECT_EQ(bare->getComponent("c"), nullptr);
    bare->removeAllComponents();
}

TEST_F(Components, UpdateScheduleFollowsAddAndRemoveAll) {
    auto* node = makeNode<CountingNode>();
    // Entered by hand because the node is not in a running scene.
    node->onEnter();
    auto* c = makeNode<ProbeComponent>("c");
    node->addComponent(c);
    tick();
    tick();
    EXPECT_GT(c->updates, 0);
    EXPECT_GT(node->updates, 0);

    // Removing the last one by name leaves the update scheduled.
    node->removeComponent("c");
    int before = node->updates;
    tick();
    EXPECT_GT(node->updates, before);

    // Removing all of an empty container changes nothing either.
    node->removeAllComponents();
    before = node->updates;
    tick();
    EXPECT_GT(node->updates, before);

    // Removing all when there were components unschedules it.
    node->addComponent(makeNode<ProbeComponent>("d"));
    // With a component present, removeAllComponents unschedules the update; two ticks show the
    // counter no longer moves.
    node->removeAllComponents();
    before = node->updates;
    tick();
    tick();
    EXPECT_EQ(node->updates, before);
    // Balances the earlier onEnter.
    node->onExit();
}

TEST_F(Components, EnterAndExitReachTheComponents) {
    Node* node = Node::create();
    auto* c = makeNode<ProbeComponent>("c");
    node->addComponent(c);
    node->onEnter();
    node->onExit();
    EXPECT_EQ(c->events, (std::vector<std::string>{"add", "enter", "exit"}));
}

TEST_F(Components, OwnerStaysAliveThroughTheUpdateWalk) {
    Node* node = Node::create();
    auto keepNode = dk::retained(node);
    auto* c = makeNode<ProbeComponent>("c");
    node->addComponent(c);
    drainPool();  // the test's reference is now the owner's only outside one
    int tagSeen = 0;
    // Drops the last outside reference in the middle of the update. Reading the tag afterwards
    // only works if the update walk itself holds the owner.
    c->onUpdate = [&](ProbeComponent* self) {
        Node* owner = self->getOwner();
        EXPECT_EQ(owner, keepNode);
        keepNode = nullptr;  // the last outside reference goes
        tagSeen = owner->getTag();  // still alive: the walk holds it
    };
    node->update(0.016f);
    // -1 is the unset tag, read from the owner after keepNode was cleared.
    EXPECT_EQ(tagSeen, -1);
}

}  // namespace
}  // namespace dk::test
