// Touch delivery: one-by-one claims and swallowing per finger, the all-at-once remainder, and the
// scene-graph walk camera by camera.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/base/AutoreleasePool.h"
#include "engine/core/base/AutoreleasePoolManager.h"
#include "engine/core/base/RefPtr.h"
#include "engine/core/events/EventCustom.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/core/events/EventListenerCustom.h"
#include "engine/core/events/EventListenerTouchAllAtOnce.h"
#include "engine/core/events/EventListenerTouchOneByOne.h"
#include "engine/core/events/EventTouch.h"
#include "engine/core/events/Touch.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace dk {
namespace {

using Strings = std::vector<std::string>;
using Code = EventTouch::EventCode;

class TouchDispatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The dispatcher is enabled here, so every test starts with a dispatcher that delivers
        // events.
        dispatcher = RefPtr<EventDispatcher>::adopt(new EventDispatcher());
        dispatcher->setEnabled(true);
        scene = dk::retained(Scene::create());
        run(scene);
        // Finger i gets id i at (10i, 10i), so finger 2 sits at (20, 20); the id is the number
        // record() prints.
        for (int i = 0; i < 3; ++i) fingers[i].setTouchInfo(i, 10.0f * i, 10.0f * i);
    }
    // The order matters: the dispatcher goes first, then an empty scene replaces the test's scene,
    // then the scene reference is dropped. Clearing the pool last releases the objects the test
    // made with create().
    void TearDown() override {
        dispatcher = nullptr;
        run(nullptr);
        scene = nullptr;
        AutoreleasePoolManager::getInstance()->getCurrentPool()->clear();
    }

    // The director enters the scene in its next frame; an empty scene stands in for "none".
    void run(Scene* root) {
        Director* director = Director::getInstance();
        // replaceScene only takes effect in the next frame, which drawScene() runs at once.
        director->replaceScene(root ? root : Scene::create());
        director->drawScene();
        // The second argument also resumes the listeners of every descendant of root, because node
        // listeners wait paused until their node runs.
        if (root) dispatcher->resumeListenersForTarget(root, true);
    }

    // A running node above the ones added before it.
    Node* node() {
        // Each call appends a new last child of the scene, so it is drawn over every node made
        // before it and is offered touches before them.
        Node* n = Node::create();
        scene->addChild(n);
        // Resuming right after addChild means any listener later added to this running node is
        // live at once.
        dispatcher->resumeListenersForTarget(n, true);
        return n;
    }

    // Records "<tag>:<phase>:<finger>" for every call; began answers `claims`.
    EventListenerTouchOneByOne* oneByOne(const std::string& tag, bool claims, bool swallows) {
        // Every phase is logged, so a test can see which phases reached a listener that claimed
        // the finger in began.
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallows);
        l->onTouchBegan = [this, tag, claims](Touch* t, Event*) {
            record(tag, "began", t);
            // Returning true claims the finger, which is what lets moved, ended and cancelled
            // reach this listener later.
            return claims;
        };
        l->onTouchMoved = [this, tag](Touch* t, Event*) { record(tag, "moved", t); };
        l->onTouchEnded = [this, tag](Touch* t, Event*) { record(tag, "ended", t); };
        l->onTouchCancelled = [this, tag](Touch* t, Event*) { record(tag, "cancelled", t); };
        return l;
    }
    EventListenerTouchAllAtOnce* allAtOnce(const std::string& tag) {
        auto* l = EventListenerTouchAllAtOnce::create();
        // Each phase gets its own closure. Ids are joined with no separator, so fingers 0 and 1
        // log as "01". lists keeps the exact vector each call was handed.
        auto rec = [this, tag](const char* phase) {
            return [this, tag, phase](const std::vector<Touch*>& touches, Event*) {
                std::string ids;
                for (Touch* t : touches) ids += std::to_string(t->getId());
                calls.push_back(tag + ":" + phase + ":" + ids);
                lists.push_back(touches);
            };
        };
        l->onTouchesBegan = rec("began");
        l->onTouchesMoved = rec("moved");
        l->onTouchesEnded = rec("ended");
        l->onTouchesCancelled = rec("cancelled");
        return l;
    }
    void record(const std::string& tag, const char* phase, Touch* t) {
        calls.push_back(tag + ":" + phase + ":" + std::to_string(t->getId()));
    }

    // The vector is taken by value and copied into the event. Only `calls` is reset here; `lists`
    // keeps growing for the whole test.
    Strings send(Code code, std::vector<Touch*> touches) {
        calls.clear();
        EventTouch event;
        event.setEventCode(code);
        event.setTouches(touches);
        dispatcher->dispatchEvent(&event);
        return calls;
    }

    RefPtr<EventDispatcher> dispatcher;
    RefPtr<Scene> scene;
    Touch fingers[3];
    Strings calls;
    // One entry per all-at-once callback, so a test can compare the touches that listener really
    // received with the event's own list.
    std::vector<std::vector<Touch*>> lists;
};

// Both listeners claim and swallow. The upper node is asked first, keeps the finger, and "below"
// is never even offered began.
TEST_F(TouchDispatchTest, OverlappingSwallowingButtonsOnlyTheTopOneFollowsTheFinger) {
    Node* below = node();
    Node* above = node();
    dispatcher->addListenerForNode(oneByOne("below", true, true), below);
    dispatcher->addListenerForNode(oneByOne("above", true, true), above);
    Touch* f = &fingers[0];
    EXPECT_EQ(send(Code::BEGAN, {f}), (Strings{"above:began:0"}));
    EXPECT_EQ(send(Code::MOVED, {f}), (Strings{"above:moved:0"}));
    EXPECT_EQ(send(Code::ENDED, {f}), (Strings{"above:ended:0"}));
    // The claim is gone with the finger.
    EXPECT_TRUE(send(Code::MOVED, {f}).empty());
}

// "above" claims without swallowing, so the same finger goes on to "below", which claims it too.
// Each later phase reaches both, top to bottom.
TEST_F(TouchDispatchTest, ClaimWithoutSwallowLetsTheFingerGoOn) {
    Node* below = node();
    Node* above = node();
    dispatcher->addListenerForNode(oneByOne("below", true, true), below);
    dispatcher->addListenerForNode(oneByOne("above", true, false), above);
    Touch* f = &fingers[1];
    EXPECT_EQ(send(Code::BEGAN, {f}), (Strings{"above:began:1", "below:began:1"}));
    EXPECT_EQ(send(Code::MOVED, {f}), (Strings{"above:moved:1", "below:moved:1"}));
    EXPECT_EQ(send(Code::CANCELLED, {f}), (Strings{"above:cancelled:1", "below:cancelled:1"}));
}

TEST_F(TouchDispatchTest, SwallowedFingersNeverReachTheAllAtOnceListeners) {
    // This listener claims only finger 0. Finger 1 is offered, refused, and so stays free for the
    // all-at-once listener.
    auto* picky = EventListenerTouchOneByOne::create();
    picky->setSwallowTouches(true);
    picky->onTouchBegan = [this](Touch* t, Event*) {
        record("one", "began", t);
        return t == &fingers[0];
    };
    dispatcher->addListenerForNode(picky, node());
    dispatcher->addListenerWithPriority(allAtOnce("all"), 1);

    EventTouch event;
    // No event code is set; the logged calls show the event is delivered as began.
    event.setTouches({&fingers[0], &fingers[1]});
    calls.clear();
    dispatcher->dispatchEvent(&event);
    EXPECT_EQ(calls, (Strings{"one:began:0", "one:began:1", "all:began:1"}));
    ASSERT_EQ(lists.size(), 1u);
    // The all-at-once listener gets a list with finger 0 taken out, not the event's own list.
    EXPECT_EQ(lists[0], (std::vector<Touch*>{&fingers[1]}));
    // The event's own list is never changed.
    EXPECT_EQ(event.getTouches(), (std::vector<Touch*>{&fingers[0], &fingers[1]}));
}

TEST_F(TouchDispatchTest, SwallowingWithoutAllAtOnceListenersStillEndsTheWalk) {
    Node* below = node();
    Node* above = node();
    // "above" swallows both fingers, so "below" is never asked even though it would claim and not
    // swallow.
    dispatcher->addListenerForNode(oneByOne("below", true, false), below);
    dispatcher->addListenerForNode(oneByOne("above", true, true), above);
    EventTouch event;
    event.setTouches({&fingers[0], &fingers[1]});
    calls.clear();
    dispatcher->dispatchEvent(&event);
    EXPECT_EQ(calls, (Strings{"above:began:0", "above:began:1"}));
    EXPECT_EQ(event.getTouches().size(), 2u);
}

TEST_F(TouchDispatchTest, BeganThatRemovesItsOwnListenerClaimsNothing) {
    Node* below = node();
    Node* above = node();
    dispatcher->addListenerForNode(oneByOne("below", true, true), below);
    auto* leaving = EventListenerTouchOneByOne::create();
    leaving->setSwallowTouches(true);
    // The lambda captures `leaving` by reference, so it removes the very listener whose callback
    // is running.
    leaving->onTouchBegan = [&](Touch* t, Event*) {
        record("leaving", "began", t);
        dispatcher->removeEventListener(leaving);
        return true;
    };
    dispatcher->addListenerForNode(leaving, above);
    const auto keepLeaving = dk::retained(leaving);
    // Removed before it could claim, "leaving" swallows nothing, and the finger goes on down to
    // "below".
    EXPECT_EQ(send(Code::BEGAN, {&fingers[0]}), (Strings{"leaving:began:0", "below:began:0"}));
    EXPECT_TRUE(leaving->getClaimedTouches().empty());
}

TEST_F(TouchDispatchTest, EndedThatRemovesItsListenerIsNeverCalledAgain) {
    auto* l = oneByOne("l", true, true);
    l->onTouchEnded = [&](Touch* t, Event*) {
        record("l", "ended", t);
        dispatcher->removeEventListener(l);
    };
    const auto keepL = dk::retained(l);
    dispatcher->addListenerForNode(l, node());
    send(Code::BEGAN, {&fingers[0]});
    EXPECT_EQ(send(Code::ENDED, {&fingers[0]}), (Strings{"l:ended:0"}));
    // Unregistered before the erase: the claim stays, and nothing reaches the listener any more.
    EXPECT_EQ(l->getClaimedTouches(), (std::vector<Touch*>{&fingers[0]}));
    // Finger 1 reaches nobody: `l` is unregistered and it was the only listener.
    EXPECT_TRUE(send(Code::BEGAN, {&fingers[1]}).empty());
}

TEST_F(TouchDispatchTest, ANestedDispatchInsideEndedDoesNotMisplaceTheErase) {
    // Finger 0 is claimed first, finger 1 second. Ending finger 1 ends finger 0 from inside the
    // callback, which moves finger 1's entry: the right entry must still go.
    auto* l = oneByOne("l", true, true);
    // This flag keeps the inner dispatch to a single run. Without it, ending finger 1 from the
    // inner event would recurse again.
    bool nested = false;
    l->onTouchEnded = [&](Touch* t, Event*) {
        record("l", "ended", t);
        if (t == &fingers[1] && !nested) {
            nested = true;
            EventTouch inner;
            inner.setEventCode(Code::ENDED);
            inner.setTouches({&fingers[0]});
            // The inner dispatch erases finger 0, the first entry, so finger 1 moves from index 1
            // to index 0 while the outer callback is still running.
            dispatcher->dispatchEvent(&inner);
        }
    };
    dispatcher->addListenerForNode(l, node());
    send(Code::BEGAN, {&fingers[0]});
    send(Code::BEGAN, {&fingers[1]});
    ASSERT_EQ(l->getClaimedTouches(), (std::vector<Touch*>{&fingers[0], &fingers[1]}));
    // The inner "ended:0" is logged after "ended:1" because the outer callback records first and
    // only then dispatches.
    EXPECT_EQ(send(Code::ENDED, {&fingers[1]}), (Strings{"l:ended:1", "l:ended:0"}));
    EXPECT_TRUE(l->getClaimedTouches().empty());
    EXPECT_TRUE(send(Code::MOVED, {&fingers[0], &fingers[1]}).empty());
}

TEST_F(TouchDispatchTest, AListenerAddedAfterTheFingerWentDownNeverGetsIt) {
    Touch* f = &fingers[2];
    // Priority 1 is a positive fixed priority, so this listener hears touches after the
    // scene-graph listeners.
    dispatcher->addListenerWithPriority(allAtOnce("all"), 1);
    send(Code::BEGAN, {f});
    // The one-by-one listener is registered only after began, so it never got the chance to claim
    // finger 2.
    dispatcher->addListenerForNode(oneByOne("late", true, true), node());
    // The late one-by-one listener has no claim; the all-at-once one hears every phase.
    EXPECT_EQ(send(Code::MOVED, {f}), (Strings{"all:moved:2"}));
    EXPECT_EQ(send(Code::ENDED, {f}), (Strings{"all:ended:2"}));
}

TEST_F(TouchDispatchTest, EveryMatchingCameraOffersTheFingerLaterCameraFirst) {
    Camera* second = Camera::create();
    scene->addChild(second);
    // The scene's default camera plus `second` make two.
    ASSERT_EQ(scene->getCameras().size(), 2u);
    std::vector<Camera*> seenThrough;
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch*, Event*) {
        // The slot is read inside began, so it shows which camera the walk is going through at
        // that moment.
        seenThrough.push_back(Camera::getVisitingCamera());
        // The listener claims but never enables swallowing, so the finger is offered again through
        // the next camera.
        return true;
    };
    dispatcher->addListenerForNode(l, node());
    send(Code::BEGAN, {&fingers[0]});
    EXPECT_EQ(seenThrough, (std::vector<Camera*>{second, scene->getDefaultCamera()}));
    EXPECT_EQ(Camera::getVisitingCamera(), nullptr) << "the slot is cleared after the walk";

    // An invisible camera offers nothing.
    seenThrough.clear();
    // Hiding `second` leaves only the default camera to offer the finger.
    second->setVisible(false);
    send(Code::BEGAN, {&fingers[1]});
    EXPECT_EQ(seenThrough, (std::vector<Camera*>{scene->getDefaultCamera()}));
}

TEST_F(TouchDispatchTest, ANodeNoCameraSeesGetsNoTouch) {
    Node* hidden = node();
    // With this mask no camera in the scene visits the node, so its listener is skipped even
    // though it would swallow the finger.
    hidden->setCameraMask(2);
    dispatcher->addListenerForNode(oneByOne("hidden", true, true), hidden);
    dispatcher->addListenerForNode(oneByOne("seen", true, false), node());
    EXPECT_EQ(send(Code::BEGAN, {&fingers[0]}), (Strings{"seen:began:0"}));
}

TEST_F(TouchDispatchTest, FixedPriorityListenersHearTouchesWithoutARunningScene) {
    Node* n = node();
    dispatcher->addListenerForNode(oneByOne("node", true, false), n);
    dispatcher->addListenerWithPriority(oneByOne("fixed", true, false), 5);
    // The node listener comes before the fixed listener at priority 5 because positive fixed
    // priorities rank after the scene graph.
    EXPECT_EQ(send(Code::BEGAN, {&fingers[0]}), (Strings{"node:began:0", "fixed:began:0"}));

    // The director's reset leaves it without a running scene.
    Director::getInstance()->reset();
    ASSERT_EQ(Director::getInstance()->getRunningScene(), nullptr);
    // With no running scene the node listener is skipped, while the fixed one is still called.
    EXPECT_EQ(send(Code::BEGAN, {&fingers[1]}), (Strings{"fixed:began:1"}));
}

TEST_F(TouchDispatchTest, StoppingDuringTheSecondFingerEndsTheWholeDispatch) {
    Node* below = node();
    Node* above = node();
    auto* stopper = oneByOne("stopper", true, false);
    stopper->onTouchBegan = [this](Touch* t, Event* e) {
        record("stopper", "began", t);
        // Stopping on finger 1 ends the whole event. "below" never sees finger 1, finger 2 is
        // never offered, and the all-at-once listener gets nothing.
        if (t == &fingers[1]) e->stopPropagation();
        return true;
    };
    dispatcher->addListenerForNode(oneByOne("below", true, false), below);
    dispatcher->addListenerForNode(stopper, above);
    dispatcher->addListenerWithPriority(allAtOnce("all"), 1);
    EXPECT_EQ(send(Code::BEGAN, {&fingers[0], &fingers[1], &fingers[2]}),
              (Strings{"stopper:began:0", "below:began:0", "stopper:began:1"}));
}

TEST_F(TouchDispatchTest, CurrentTargetIsTheListenersNode) {
    Node* n = node();
    Node* target = nullptr;
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch*, Event* e) {
        // The event's current target is read during the callback; returning false claims nothing.
        target = e->getCurrentTarget();
        return false;
    };
    dispatcher->addListenerForNode(l, n);
    send(Code::BEGAN, {&fingers[0]});
    EXPECT_EQ(target, n);
}

// A removal made from a custom event's callback empties the all-at-once group only at the flush that
// ends that dispatch, so the group stays registered, empty. A one-by-one callback that then removes a
// listener must not delete that group: the touch walk still holds it. Removing a listener that is
// registered nowhere visits every group, whatever the map's order.
TEST_F(TouchDispatchTest, AnEmptyGroupOutlivesARemovalInsideTheTouchWalk) {
    EventListenerTouchAllAtOnce* all = allAtOnce("all");
    // The extra reference keeps `all` alive after the dispatcher gives back its reference at the
    // flush.
    const auto keepAll = dk::retained(all);
    dispatcher->addListenerWithPriority(all, 1);
    dispatcher->addCustomListener("drop all", [&](EventCustom*) { dispatcher->removeEventListener(all); });
    dispatcher->dispatchCustom("drop all");

    // This listener claims nothing and swallows nothing, so the walk goes on to every later group.
    auto* remover = oneByOne("remover", false, false);
    remover->onTouchBegan = [&](Touch* t, Event*) {
        record("remover", "began", t);
        // `all` is already unregistered, so this removal finds it in no group and has to visit
        // every group.
        dispatcher->removeEventListener(all);
        return false;
    };
    // Priority -1 puts the remover ahead of the scene graph and of the empty all-at-once group at
    // priority 1.
    dispatcher->addListenerWithPriority(remover, -1);
    EXPECT_EQ(send(Code::BEGAN, {&fingers[0]}), (Strings{"remover:began:0"}));

    // Once the dispatch is over the registry is consistent: a new all-at-once listener hears touches.
    dispatcher->addListenerWithPriority(allAtOnce("later"), 1);
    // The walk still reaches the group, and "later" gets the finger after the remover declines it.
    EXPECT_EQ(send(Code::BEGAN, {&fingers[1]}), (Strings{"remover:began:1", "later:began:1"}));
}

}  // namespace
}  // namespace dk
