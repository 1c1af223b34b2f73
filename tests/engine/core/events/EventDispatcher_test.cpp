/*
 * These tests check how the event dispatcher orders and keeps its listeners, mostly through custom
 * events named kEvent. The fixture runs a scene, builds node trees through child() and enter(),
 * and registers tagged listeners either with a fixed priority or on a node. dispatch() returns the
 * tags in the order the listeners were called. The expected order is negative fixed priorities
 * ascending, then node listeners from the top-drawn node down, then positive fixed priorities
 * ascending. Other tests cover what a callback may do during a walk, reference counts, refused
 * registrations, pausing, re-sorting and the enabled switch.
 */
#include "engine/core/events/EventDispatcher.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/base/AutoreleasePool.h"
#include "engine/core/base/AutoreleasePoolManager.h"
#include "engine/core/base/RefPtr.h"
#include "engine/core/events/EventCustom.h"
#include "engine/core/events/EventKeyboard.h"
#include "engine/core/events/EventListenerCustom.h"
#include "engine/core/events/EventListenerKeyboard.h"
#include "engine/core/events/EventListenerTouchOneByOne.h"
#include "engine/core/events/EventTouch.h"
#include "engine/core/events/Touch.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace dk {
namespace {

using Strings = std::vector<std::string>;
const char kEvent[] = "test_event";

// Public: the ranking table builds its trees through a reference to the fixture.
class EventDispatcherTest : public ::testing::Test {
public:
    // Node listeners stay paused until their node runs, which is why the scene is made running
    // before any test registers on it.
    void SetUp() override {
        dispatcher = RefPtr<EventDispatcher>::adopt(new EventDispatcher());
        dispatcher->setEnabled(true);
        scene = dk::retained(Scene::create());
        makeRunningScene(scene);
    }
    void TearDown() override {
        dispatcher = nullptr;
        makeRunningScene(nullptr);
        scene = nullptr;
        AutoreleasePoolManager::getInstance()->getCurrentPool()->clear();
    }

    // The only places that know how a tree is built and entered; everything else goes through them.
    void makeRunningScene(Scene* root) {
        // The director switches scenes in its next frame, entering the new one and exiting the old;
        // without a GL view that frame draws nothing. An empty scene stands in for "none".
        Director* director = Director::getInstance();
        // The director only switches scenes in its next frame, so drawScene() is run right away to
        // make the change happen now.
        director->replaceScene(root != nullptr ? root : Scene::create());
        director->drawScene();
        if (root != nullptr) {
            dispatcher->resumeListenersForTarget(root, true);
        }
    }
    // onEnter() marks the node as running, and the resume then wakes listeners already added to it
    // and to its descendants.
    void enter(Node* node) {
        node->onEnter();
        dispatcher->resumeListenersForTarget(node, true);
    }
    // localZ orders siblings: a child with a negative value is drawn before its parent, and one
    // with zero or more after it.
    Node* child(Node* parent, int localZ = 0, bool running = true) {
        Node* node = Node::create();
        if (running) {
            parent->addChild(node, localZ);
            enter(node);
        } else {
            // Ordered among the children but neither linked nor entered: it stays off stage.
            parent->insertChild(node, localZ);
        }
        return node;
    }

    // A custom listener for kEvent that records its tag, then runs `then`.
    EventListenerCustom* make(const std::string& tag, std::function<void(EventCustom*)> then = {}) {
        // The tag is captured by value, so each listener logs its own name whichever dispatch
        // calls it.
        return EventListenerCustom::create(kEvent, [this, tag, then](EventCustom* event) {
            calls.push_back(tag);
            if (then) {
                then(event);
            }
        });
    }
    EventListenerCustom* fixed(const std::string& tag, int priority, std::function<void(EventCustom*)> then = {}) {
        auto* listener = make(tag, std::move(then));
        dispatcher->addListenerWithPriority(listener, priority);
        return listener;
    }
    EventListenerCustom* onNode(const std::string& tag, Node* node, std::function<void(EventCustom*)> then = {}) {
        auto* listener = make(tag, std::move(then));
        dispatcher->addListenerForNode(listener, node);
        return listener;
    }
    // `calls` is cleared first, so the result holds only this dispatch, nested dispatches
    // included.
    Strings dispatch() {
        calls.clear();
        dispatcher->dispatchCustom(kEvent);
        return calls;
    }

    RefPtr<EventDispatcher> dispatcher;
    RefPtr<Scene> scene;
    Strings calls;
};

TEST_F(EventDispatcherTest, FixedPrioritiesAroundTheSceneGraph) {
    Node* a = child(scene);  // drawn first, so below
    Node* b = child(scene);  // drawn above
    fixed("7", 7);
    onNode("A", a);
    fixed("-1", -1);
    onNode("B", b);
    fixed("2", 2);
    fixed("-5", -5);
    // "-5" and "-1" come first, ascending. Next come the node listeners, with B before A because b
    // was added later and is drawn above. Then "2" and "7" follow.
    EXPECT_EQ(dispatch(), (Strings{"-5", "-1", "B", "A", "2", "7"}));
}

TEST_F(EventDispatcherTest, EqualRanksKeepRegistrationOrder) {
    Node* n = child(scene);
    fixed("x", 3);
    onNode("n1", n);
    fixed("y", 3);
    onNode("n2", n);
    fixed("w", -3);
    fixed("z", -3);
    // Among listeners of equal rank the one registered first is called first. This holds for fixed
    // priorities and for listeners on the same node.
    EXPECT_EQ(dispatch(), (Strings{"w", "z", "n1", "n2", "x", "y"}));
}

TEST_F(EventDispatcherTest, NodeRanking) {
    struct Case {
        const char* name;
        std::function<void(EventDispatcherTest&)> build;
        Strings expected;
    };
    // Each case builds its own tree and states the order it expects from the top-drawn node down.
    const Case cases[] = {
        {"a node outside the running tree comes last",
         [](EventDispatcherTest& t) {
             // This node is entered and resumed but never added to the scene, so it has no place
             // in the running tree.
             Node* outside = Node::create();
             t.enter(outside);
             t.onNode("outside", outside);
             t.onNode("inside", t.child(t.scene));
         },
         {"inside", "outside"}},
        {"global z 1 outranks z 0 anywhere in the tree",
         [](EventDispatcherTest& t) {
             // `deep` sits two levels down, each level at local z -5. Its global z of 1 still puts
             // it ahead of the z 10 child and of the scene.
             Node* deep = t.child(t.child(t.scene, -5), -5);
             deep->setGlobalZOrder(1.0f);
             t.onNode("deep z1", deep);
             t.onNode("top z0", t.child(t.scene, 10));
             t.onNode("scene", t.scene);
         },
         {"deep z1", "top z0", "scene"}},
        {"local z -1 below its parent, 0 above",
         [](EventDispatcherTest& t) {
             Node* parent = t.child(t.scene);
             Node* above = t.child(parent, 0);
             Node* below = t.child(parent, -1);
             t.onNode("below", below);
             t.onNode("parent", parent);
             t.onNode("above", above);
         },
         {"above", "parent", "below"}},
        {"drawing order across subtrees",
         [](EventDispatcherTest& t) {
             // "right" has local z 2 and so draws after "left", which has 1; its child is
             // therefore offered the event first. "left child", at local z 5 inside "left", comes
             // before "left" itself.
             Node* left = t.child(t.scene, 1);
             Node* right = t.child(t.scene, 2);
             t.onNode("right child", t.child(right));
             t.onNode("left child", t.child(left, 5));
             t.onNode("left", left);
         },
         {"right child", "left child", "left"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resetting the fixture between cases gives each case a fresh dispatcher and a fresh scene
        // with no listeners.
        TearDown();
        SetUp();
        c.build(*this);
        EXPECT_EQ(dispatch(), c.expected);
    }
}

TEST_F(EventDispatcherTest, CurrentTargetIsTheListenersNode) {
    Node* n = child(scene);
    Strings targets;
    // A fixed-priority listener has no node, so the test expects a null current target for it.
    auto record = [&](EventCustom* e) { targets.push_back(e->getCurrentTarget() == n ? "node" : "null"); };
    onNode("n", n, record);
    fixed("f", 1, record);
    dispatch();
    EXPECT_EQ(targets, (Strings{"node", "null"}));
}

TEST_F(EventDispatcherTest, StopPropagationAtTheFirstListenerStopsEverything) {
    fixed("-5", -5, [](EventCustom* e) { e->stopPropagation(); });
    fixed("-1", -1);
    onNode("node", child(scene));
    fixed("2", 2);
    EXPECT_EQ(dispatch(), Strings{"-5"});

    // Nothing clears the flag: the same event object dispatched again reaches only the first listener.
    EventCustom event(kEvent);
    // The flag is set before any dispatch, yet the first listener still runs. This shows the check
    // happens only after each callback.
    event.stopPropagation();
    calls.clear();
    dispatcher->dispatchEvent(&event);
    EXPECT_EQ(calls, Strings{"-5"});
}

TEST_F(EventDispatcherTest, ListenerAddedInsideACallbackWaitsForTheOutermostDispatch) {
    bool nested = false;
    fixed("outer", 1, [&](EventCustom*) {
        if (nested) {
            return;
        }
        nested = true;
        // Every top-level call of "outer" registers one more listener, and each stays pending
        // until the outermost dispatch ends.
        fixed("added in callback", 2);
        // The nested dispatch calls "outer" again, but the guard on `nested` returns early, and
        // the new listener is not there yet.
        dispatcher->dispatchCustom(kEvent);  // nested: still not there
        nested = false;
    });
    EXPECT_EQ(dispatch(), (Strings{"outer", "outer"}));
    // In the second dispatch the listener added by the first is now live, so it is heard in the
    // nested walk and then in the outer one. The listener added during this dispatch is still
    // pending.
    EXPECT_EQ(dispatch(), (Strings{"outer", "outer", "added in callback", "added in callback"}));
}

TEST_F(EventDispatcherTest, ListenerAddedInsideANestedDispatchWaitsForTheOutermost) {
    int depth = 0;
    EventListenerCustom* late = nullptr;
    fixed("outer", 1, [&](EventCustom*) {
        ++depth;
        if (depth == 2 && late == nullptr) {
            late = fixed("late", 2);
        }
        // At depth 1 there are two nested dispatches. The first adds "late" at depth 2. In the
        // second, "late" is not yet live, because the outer dispatch is still running; this gives
        // the three "outer" calls.
        if (depth == 1) {
            dispatcher->dispatchCustom(kEvent);  // depth 2 adds "late"
            dispatcher->dispatchCustom(kEvent);  // the nested dispatch ended, but the outer one has not
        }
        --depth;
    });
    EXPECT_EQ(dispatch(), (Strings{"outer", "outer", "outer"}));
    ASSERT_NE(late, nullptr);
    EXPECT_TRUE(late->isRegistered());
    calls.clear();
    dispatcher->dispatchCustom(kEvent);
    EXPECT_EQ(calls.back(), "late");
}

TEST_F(EventDispatcherTest, ListenerRemovedInsideACallbackIsNotCalledAgain) {
    EventListenerCustom* victim = nullptr;
    fixed("first", 1, [&](EventCustom*) {
        dispatcher->removeEventListener(victim);
        // The second removal finds the listener already unregistered and changes nothing.
        dispatcher->removeEventListener(victim);  // twice: harmless
    });
    victim = fixed("victim", 2);
    const auto keepVictim = dk::retained(victim);
    fixed("last", 3);
    EXPECT_EQ(dispatch(), (Strings{"first", "last"}));
    EXPECT_FALSE(victim->isRegistered());
    EXPECT_EQ(dispatch(), (Strings{"first", "last"}));
    // The dispatcher gave back its reference once the dispatch ended; ours and the pool's remain.
    EXPECT_EQ(victim->getReferenceCount(), 2u);
}

TEST_F(EventDispatcherTest, ListenerRemovingItselfAndItsNodeListenersInsideTheWalk) {
    Node* n = child(scene);
    // Removing every listener on `n` from inside n1 also drops n2, so n2 is never called in this
    // walk.
    onNode("n1", n, [&](EventCustom*) { dispatcher->removeListenersForTarget(n); });
    onNode("n2", n);
    fixed("after", 1);
    EXPECT_EQ(dispatch(), (Strings{"n1", "after"}));
    EXPECT_EQ(dispatch(), Strings{"after"});
}

TEST_F(EventDispatcherTest, RegistrationHoldsOneReferenceAndRemovalGivesItBack) {
    const auto listener = dk::retained(make("l"));
    dispatcher->addListenerWithPriority(listener, 4);
    // make() leaves one reference in the autorelease pool, retained() adds the test's, and
    // registering adds the dispatcher's.
    EXPECT_EQ(listener->getReferenceCount(), 3u);  // pool, test, dispatcher
    EXPECT_TRUE(listener->isRegistered());
    EXPECT_FALSE(listener->isPaused());
    dispatcher->removeEventListener(listener);
    EXPECT_EQ(listener->getReferenceCount(), 2u);
    EXPECT_FALSE(listener->isRegistered());
    dispatcher->removeEventListener(listener);  // never registered now: nothing
    dispatcher->removeEventListener(nullptr);
    EXPECT_EQ(listener->getReferenceCount(), 2u);
}

TEST_F(EventDispatcherTest, RefusedRegistrations) {
    // Fixed priority 0 is reserved for node listeners.
    auto* zero = make("zero");
    dispatcher->addListenerWithPriority(zero, 0);
    EXPECT_FALSE(zero->isRegistered());
    // The only reference left is the pool's, so the refused registration kept nothing.
    EXPECT_EQ(zero->getReferenceCount(), 1u);

    // A second registration of the same listener.
    auto* twice = fixed("twice", 1);
    dispatcher->addListenerWithPriority(twice, 2);
    dispatcher->addListenerForNode(twice, child(scene));
    // The first registration counts; both later attempts are refused, leaving the pool's reference
    // and the dispatcher's.
    EXPECT_EQ(twice->getReferenceCount(), 2u);

    // No callback: not available.
    auto* empty = EventListenerCustom::create(kEvent, nullptr);
    ASSERT_NE(empty, nullptr);
    dispatcher->addListenerWithPriority(empty, 1);
    EXPECT_FALSE(empty->isRegistered());

    // A node listener without a node.
    auto* orphan = make("orphan");
    dispatcher->addListenerForNode(orphan, nullptr);
    EXPECT_FALSE(orphan->isRegistered());
    dispatcher->addListenerWithPriority(nullptr, 1);

    // Of all the listeners made here, only "twice" is live, and it runs once.
    EXPECT_EQ(dispatch(), Strings{"twice"});
}

TEST_F(EventDispatcherTest, NodeListenersArePausedUntilTheNodeRuns) {
    // The node is placed among the children but never entered, so its listener stays paused.
    Node* waiting = child(scene, 0, false);
    auto* listener = onNode("waiting", waiting);
    EXPECT_TRUE(listener->isPaused());
    EXPECT_EQ(dispatch(), Strings{});
    enter(waiting);
    EXPECT_EQ(dispatch(), Strings{"waiting"});
}

TEST_F(EventDispatcherTest, PausingANodeSilencesItsListenersNotItsChildren) {
    Node* parent = child(scene);
    Node* kid = child(parent);
    onNode("parent", parent);
    onNode("kid", kid);
    // Without the recursive flag only the parent's own listeners pause, and "kid" is still heard.
    dispatcher->pauseListenersForTarget(parent);
    EXPECT_EQ(dispatch(), Strings{"kid"});
    dispatcher->pauseListenersForTarget(parent, true);
    EXPECT_EQ(dispatch(), Strings{});
    // Registering on a running node resumes all of that node's listeners.
    onNode("parent again", parent);
    EXPECT_EQ(dispatch(), (Strings{"parent", "parent again"}));
    dispatcher->resumeListenersForTarget(parent, true);
    EXPECT_EQ(dispatch(), (Strings{"kid", "parent", "parent again"}));
}

TEST_F(EventDispatcherTest, RemoveListenersForTarget) {
    Node* parent = child(scene);
    Node* kid = child(parent);
    onNode("parent", parent);
    onNode("kid", kid);
    fixed("fixed", 1);
    // Without the recursive flag only the parent's listener goes, and "kid" stays.
    dispatcher->removeListenersForTarget(parent);
    EXPECT_EQ(dispatch(), (Strings{"kid", "fixed"}));
    onNode("parent", parent);
    // The recursive form also removes the re-added "parent" and every listener below it.
    dispatcher->removeListenersForTarget(parent, true);
    EXPECT_EQ(dispatch(), Strings{"fixed"});
}

TEST_F(EventDispatcherTest, ReRankingAfterAZOrderChange) {
    Node* a = child(scene);
    Node* b = child(scene);
    onNode("A", a);
    onNode("B", b);
    EXPECT_EQ(dispatch(), (Strings{"B", "A"}));
    // Changing the global z alone does not re-rank anything; setDirtyForNode marks the node
    // listeners for a new sort before the next dispatch.
    a->setGlobalZOrder(2.0f);
    dispatcher->setDirtyForNode(a);
    EXPECT_EQ(dispatch(), (Strings{"A", "B"}));
}

TEST_F(EventDispatcherTest, NodeSortWaitsForARunningScene) {
    // With only the empty scene running, `scene` is not running, so the node listeners below can
    // not be sorted yet.
    makeRunningScene(nullptr);
    Node* a = child(scene);
    Node* b = child(scene);
    onNode("A", a);
    onNode("B", b);
    // Unsorted: registration order.
    EXPECT_EQ(dispatch(), (Strings{"A", "B"}));
    makeRunningScene(scene);
    // Once `scene` runs, the pending sort puts B, which is drawn above, ahead of A.
    EXPECT_EQ(dispatch(), (Strings{"B", "A"}));
}

TEST_F(EventDispatcherTest, DisabledDispatcherCallsNothingAndKeepsItsSortForLater) {
    dispatcher->setEnabled(false);
    fixed("2", 2);
    fixed("1", 1);
    // Registration still works while the dispatcher is disabled; dispatches just call nothing, and
    // the sort happens once it is enabled again.
    EXPECT_EQ(dispatch(), Strings{});
    dispatcher->setEnabled(true);
    EXPECT_EQ(dispatch(), (Strings{"1", "2"}));
}

TEST_F(EventDispatcherTest, DisablingInsideACallbackDefersNothingExtra) {
    EventListenerCustom* added = nullptr;
    fixed("outer", 1, [&](EventCustom*) {
        if (added != nullptr) {
            return;
        }
        added = fixed("added", 2);
        // The nested dispatch returns at once while disabled, and "added" waits until the outer
        // dispatch ends.
        dispatcher->setEnabled(false);
        dispatcher->dispatchCustom(kEvent);  // disabled: returns at once
        dispatcher->setEnabled(true);
    });
    EXPECT_EQ(dispatch(), Strings{"outer"});
    EXPECT_EQ(dispatch(), (Strings{"outer", "added"}));
}

TEST_F(EventDispatcherTest, InternalGroupsSurviveRemoveAllListeners) {
    // This id belongs to an internal group that removeAllListeners() leaves registered, unlike the
    // fixed and node listeners below.
    auto* survivor = dispatcher->addCustomListener("event_renderer_recreated",
                                                   [this](EventCustom*) { calls.push_back("recreated"); });
    auto* gone = fixed("gone", 1);
    onNode("gone too", child(scene));
    dispatcher->removeAllListeners();
    EXPECT_TRUE(survivor->isRegistered());
    EXPECT_FALSE(gone->isRegistered());
    EXPECT_EQ(dispatch(), Strings{});
    calls.clear();
    dispatcher->dispatchCustom("event_renderer_recreated");
    EXPECT_EQ(calls, Strings{"recreated"});
}

TEST_F(EventDispatcherTest, CustomListenerAndUserData) {
    int payload = 42;
    int seen = 0;
    auto* listener = dispatcher->addCustomListener(
        "GAMEPLAY_MULTIPLIER", [&](EventCustom* e) { seen = *static_cast<int*>(e->getUserData()); });
    // addCustomListener registers at fixed priority 1.
    EXPECT_EQ(listener->getFixedPriority(), 1);
    // The user data pointer is handed to the listener as given, so the callback reads 42 back
    // through it.
    dispatcher->dispatchCustom("GAMEPLAY_MULTIPLIER", &payload);
    EXPECT_EQ(seen, 42);

    // Refused for lack of a callback, but still returned.
    auto* refused = dispatcher->addCustomListener("x", nullptr);
    ASSERT_NE(refused, nullptr);
    EXPECT_FALSE(refused->isRegistered());
}

TEST_F(EventDispatcherTest, AnEventOfAnotherKindUnderAListenersIdIsIgnoredByItsForwarder) {
    // A custom listener named like the keyboard id, and a keyboard listener hearing a custom event
    // of that name: neither reads the event as the wrong class.
    int customCalls = 0, keyCalls = 0;
    // This custom listener is registered under the same id as keyboard listeners.
    dispatcher->addCustomListener(EventListenerKeyboard::LISTENER_ID, [&](EventCustom*) { ++customCalls; });
    auto* keyboard = EventListenerKeyboard::create();
    keyboard->onKeyPressed = [&](EventKeyboard::KeyCode, Event*) { ++keyCalls; };
    keyboard->onKeyReleased = [&](EventKeyboard::KeyCode, Event*) { ++keyCalls; };
    dispatcher->addListenerWithPriority(keyboard, 1);

    EventKeyboard key(EventKeyboard::KeyCode::KEY_ESCAPE, true);
    // The keyboard event reaches only the keyboard listener; the custom listener under the same id
    // is not called.
    dispatcher->dispatchEvent(&key);
    EXPECT_EQ(customCalls, 0);
    EXPECT_EQ(keyCalls, 1);
    // The custom event goes only to the custom listener; the keyboard listener ignores it.
    dispatcher->dispatchCustom(EventListenerKeyboard::LISTENER_ID);
    EXPECT_EQ(customCalls, 1);
    EXPECT_EQ(keyCalls, 1);
}

TEST_F(EventDispatcherTest, TouchEventsGoOnlyToTouchListeners) {
    int began = 0;
    auto* listener = EventListenerTouchOneByOne::create();
    // Pre-increment makes this return true, so the listener claims the finger.
    listener->onTouchBegan = [&](Touch*, Event*) { return ++began > 0; };
    dispatcher->addListenerWithPriority(listener, -1);
    fixed("custom", 1);
    Touch finger;
    finger.setTouchInfo(0, 5.0f, 5.0f);
    EventTouch event;
    event.setTouches({&finger});
    calls.clear();
    dispatcher->dispatchEvent(&event);
    EXPECT_EQ(began, 1);
    // The touch event reaches only the touch listener; the custom listener at priority 1 is not
    // called.
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(dispatch(), Strings{"custom"});
}

}  // namespace
}  // namespace dk
