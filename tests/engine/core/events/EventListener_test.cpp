/*
 * Checks the event listener family on its own: how each event maps to a listener id, when
 * keyboard, touch, acceleration and custom listeners count as usable, what a clone keeps and
 * resets, and what the event objects carry. Listeners come from their create() factories and are
 * driven by calling getEventCallback() or their callback members directly, so most tests need no
 * dispatcher. The two tests that do register with one only look at the listener's own flags and
 * counts afterwards. The fixture empties the current autorelease pool after every test, which
 * releases the listeners the factories handed to it.
 */
#include "engine/core/events/EventListener.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/base/AutoreleasePool.h"
#include "engine/core/base/AutoreleasePoolManager.h"
#include "engine/core/base/RefPtr.h"
#include "engine/core/events/EventAcceleration.h"
#include "engine/core/events/EventCustom.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/core/events/EventFocus.h"
#include "engine/core/events/EventKeyboard.h"
#include "engine/core/events/EventListenerAcceleration.h"
#include "engine/core/events/EventListenerCustom.h"
#include "engine/core/events/EventListenerKeyboard.h"
#include "engine/core/events/EventListenerTouchAllAtOnce.h"
#include "engine/core/events/EventListenerTouchOneByOne.h"
#include "engine/core/events/EventTouch.h"
#include "engine/core/events/Touch.h"

namespace dk {
namespace {

// Created listeners are held only by the autorelease pool (FreshListenersAndAvailability sees a
// count of 1), so clearing it in TearDown frees them before the next test instead of letting them
// pile up.
class EventListenerTest : public ::testing::Test {
protected:
    void TearDown() override { AutoreleasePoolManager::getInstance()->getCurrentPool()->clear(); }
};

TEST_F(EventListenerTest, ListenerIdOfEachEventType) {
    // Each case casts an integer to Event::Type and gives the id expected back; 7, 0 and -1 give
    // an empty string.
    struct Case {
        int type;
        std::string id;
    };
    const Case cases[] = {
        {1, "__dk_keyboard"},
        {2, "__dk_acceleration"},
        {3, "__dk_mouse"},
        {4, "__dk_focus_event"},
        {5, "__dk_controller"},
        {6, "my name"},
        {7, ""},
        {0, ""},
        {-1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Case 6 is built as an EventCustom named "my name" because that id is the event's name,
        // which a plain Event made from the type would not have; the check after the loop covers
        // the plain form.
        if (c.type == 6) {
            EventCustom custom("my name");
            EXPECT_EQ(listenerIdForEvent(&custom), c.id);
        } else {
            Event event(static_cast<Event::Type>(c.type));
            EXPECT_EQ(listenerIdForEvent(&event), c.id);
        }
    }
    // A plain event claiming to be custom has no name to be filed under.
    Event fakeCustom(Event::Type::CUSTOM);
    EXPECT_EQ(listenerIdForEvent(&fakeCustom), "");
}

TEST_F(EventListenerTest, KeyboardForwarderCallsOnlyTheMatchingCallback) {
    // pressed picks the kind of key event sent; setPressed and setReleased pick which callbacks
    // are installed; expected lists the recorded calls, each as the callback's kind followed by
    // the key code as an integer.
    struct Case {
        bool pressed;
        bool setPressed;
        bool setReleased;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {true, false, true, {}},
        {false, true, false, {}},
        {true, true, true, {"pressed 6"}},
        {false, true, true, {"released 6"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> calls;
        auto* listener = EventListenerKeyboard::create();
        ASSERT_NE(listener, nullptr);
        if (c.setPressed) {
            listener->onKeyPressed = [&](EventKeyboard::KeyCode code, Event*) {
                calls.push_back("pressed " + std::to_string(static_cast<int>(code)));
            };
        }
        if (c.setReleased) {
            listener->onKeyReleased = [&](EventKeyboard::KeyCode code, Event*) {
                calls.push_back("released " + std::to_string(static_cast<int>(code)));
            };
        }
        EXPECT_TRUE(listener->checkAvailable());
        EventKeyboard event(EventKeyboard::KeyCode::KEY_ESCAPE, c.pressed);
        // The callbacks were assigned after create(), so the forwarder reads onKeyPressed and
        // onKeyReleased when it runs and picks one by the event's pressed flag.
        listener->getEventCallback()(&event);
        EXPECT_EQ(calls, c.expected) << "pressed " << c.pressed;
    }
}

TEST_F(EventListenerTest, FreshListenersAndAvailability) {
    auto* keyboard = EventListenerKeyboard::create();
    auto* oneByOne = EventListenerTouchOneByOne::create();
    auto* allAtOnce = EventListenerTouchAllAtOnce::create();
    auto* acceleration = EventListenerAcceleration::create([](Acceleration*, Event*) {});
    auto* custom = EventListenerCustom::create("name", [](EventCustom*) {});
    // Keyboard and touch listeners start unavailable because they have no callbacks yet;
    // acceleration and custom ones received theirs through create().
    struct Row {
        EventListener* listener;
        EventListener::Type type;
        std::string id;
        bool available;
    };
    const Row rows[] = {
        {keyboard, EventListener::Type::KEYBOARD, "__dk_keyboard", false},
        {oneByOne, EventListener::Type::TOUCH_ONE_BY_ONE, "__dk_touch_one_by_one", false},
        {allAtOnce, EventListener::Type::TOUCH_ALL_AT_ONCE, "__dk_touch_all_at_once", false},
        {acceleration, EventListener::Type::ACCELERATION, "__dk_acceleration", true},
        {custom, EventListener::Type::CUSTOM, "name", true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        ASSERT_NE(r.listener, nullptr);
        EXPECT_EQ(r.listener->getType(), r.type);
        EXPECT_EQ(r.listener->getListenerID(), r.id);
        EXPECT_EQ(r.listener->checkAvailable(), r.available);
        // Every kind starts paused, enabled and unregistered; registering with a dispatcher
        // changes the first and last, as the one-by-one clone test shows.
        EXPECT_TRUE(r.listener->isPaused());
        EXPECT_TRUE(r.listener->isEnabled());
        EXPECT_FALSE(r.listener->isRegistered());
        EXPECT_EQ(r.listener->getReferenceCount(), 1u);  // the pool's
    }

    // One callback is enough for each touch kind.
    oneByOne->onTouchMoved = [](Touch*, Event*) {};
    // onTouchMoved alone does not make a one-by-one listener available; onTouchBegan does, while
    // for all-at-once any single phase is enough.
    EXPECT_FALSE(oneByOne->checkAvailable());
    oneByOne->onTouchBegan = [](Touch*, Event*) { return true; };
    EXPECT_TRUE(oneByOne->checkAvailable());
    allAtOnce->onTouchesCancelled = [](const std::vector<Touch*>&, Event*) {};
    EXPECT_TRUE(allAtOnce->checkAvailable());
    keyboard->onKeyReleased = [](EventKeyboard::KeyCode, Event*) {};
    EXPECT_TRUE(keyboard->checkAvailable());
}

TEST_F(EventListenerTest, CustomListenerWithoutCallbackIsCreatedButRefused) {
    auto* listener = EventListenerCustom::create("x", nullptr);
    ASSERT_NE(listener, nullptr);
    // A null callback does not stop create() from returning a listener, but it reports itself
    // unavailable and the dispatcher declines it: it stays unregistered and keeps only the pool's
    // reference.
    EXPECT_FALSE(listener->checkAvailable());
    auto dispatcher = RefPtr<EventDispatcher>::adopt(new EventDispatcher());
    dispatcher->addListenerWithPriority(listener, 1);
    EXPECT_FALSE(listener->isRegistered());
    EXPECT_EQ(listener->getReferenceCount(), 1u);
}

TEST_F(EventListenerTest, ClonesAreFreshCopiesOfTheCallbacks) {
    std::vector<std::string> calls;
    // The lambda captures calls by reference, so a clone that keeps the callback still records
    // into this vector.
    auto* custom = EventListenerCustom::create("name", [&](EventCustom* e) { calls.push_back(e->getEventName()); });
    // Non-default pause, registration and priority on the original let the checks below show that
    // clone() does not carry them over.
    custom->setPaused(false);
    custom->setRegistered(true);
    custom->setFixedPriority(3);
    auto* customCopy = custom->clone();
    ASSERT_NE(customCopy, nullptr);
    EXPECT_EQ(customCopy->getListenerID(), "name");
    EXPECT_TRUE(customCopy->isPaused());
    EXPECT_FALSE(customCopy->isRegistered());
    EXPECT_EQ(customCopy->getFixedPriority(), 0);
    EventCustom event("name");
    customCopy->getEventCallback()(&event);
    EXPECT_EQ(calls, std::vector<std::string>{"name"});

    Acceleration sample(0.5, -1.0, 9.8, 12.0);
    double seenZ = 0;
    auto* acceleration = EventListenerAcceleration::create([&](Acceleration* a, Event*) { seenZ = a->z; });
    auto* accelerationCopy = acceleration->clone();
    EventAcceleration accelerationEvent(sample);
    // The clone hands the event's Acceleration to the copied callback, so seenZ takes the sample's
    // z of 9.8.
    accelerationCopy->getEventCallback()(&accelerationEvent);
    EXPECT_EQ(seenZ, 9.8);

    int pressed = 0;
    auto* keyboard = EventListenerKeyboard::create();
    keyboard->onKeyPressed = [&](EventKeyboard::KeyCode, Event*) { ++pressed; };
    auto* keyboardCopy = keyboard->clone();
    EventKeyboard key(EventKeyboard::KeyCode::KEY_NONE, true);
    // KEY_NONE with pressed true still reaches the copied onKeyPressed; the key code plays no part
    // in choosing the callback.
    keyboardCopy->getEventCallback()(&key);
    EXPECT_EQ(pressed, 1);

    auto* allAtOnce = EventListenerTouchAllAtOnce::create();
    allAtOnce->onTouchesEnded = [](const std::vector<Touch*>&, Event*) {};
    EXPECT_TRUE(allAtOnce->clone()->checkAvailable());
}

TEST_F(EventListenerTest, OneByOneCloneKeepsClaimsAndSwallowButIsUnregisteredAndPaused) {
    Touch first, second;
    int began = 0;
    auto* listener = EventListenerTouchOneByOne::create();
    // ++began > 0 is true on every call, so the callback both counts calls and reports the touch
    // as taken.
    listener->onTouchBegan = [&](Touch*, Event*) { return ++began > 0; };
    listener->setSwallowTouches(true);
    // getClaimedTouches() returns a reference, so assigning to it fills the listener's own claimed
    // list.
    listener->getClaimedTouches() = {&first, &second};
    auto dispatcher = RefPtr<EventDispatcher>::adopt(new EventDispatcher());
    // Adding to a dispatcher registers and unpauses the original, so the copy's unregistered and
    // paused state below comes from clone() itself.
    dispatcher->addListenerWithPriority(listener, -2);
    ASSERT_TRUE(listener->isRegistered());
    ASSERT_FALSE(listener->isPaused());

    auto* copy = listener->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, listener);
    EXPECT_EQ(copy->getClaimedTouches(), (std::vector<Touch*>{&first, &second}));
    EXPECT_TRUE(copy->isSwallowTouches());
    EXPECT_FALSE(copy->isRegistered());
    EXPECT_TRUE(copy->isPaused());
    EXPECT_TRUE(copy->isEnabled());
    EXPECT_EQ(copy->getFixedPriority(), 0);
    EXPECT_EQ(copy->getListenerID(), "__dk_touch_one_by_one");
    EXPECT_TRUE(copy->checkAvailable());
    // The copied onTouchBegan still increments the test's counter, so the callback itself survived
    // the copy, not just its presence.
    copy->onTouchBegan(&first, nullptr);
    EXPECT_EQ(began, 1);
}

TEST_F(EventListenerTest, AccelerationListenerWithoutCallbackIsHarmless) {
    auto* listener = EventListenerAcceleration::create(nullptr);
    ASSERT_NE(listener, nullptr);
    // Unlike a custom listener, an acceleration listener reports itself available even with a null
    // callback.
    EXPECT_TRUE(listener->checkAvailable());
    EventAcceleration event(Acceleration(1, 2, 3, 4));
    listener->getEventCallback()(&event);  // an empty callback is skipped, not called
}

TEST_F(EventListenerTest, EventsCarryWhatTheirSenderGave) {
    Acceleration sample(0.25, 0.5, -1.0, 99.0);
    EventAcceleration acceleration(sample);
    EXPECT_EQ(acceleration.getType(), Event::Type::ACCELERATION);
    // The event returns the x and timestamp given to its constructor, and the Acceleration it
    // hands out has a reference count of 1.
    EXPECT_EQ(acceleration.getAcceleration()->x, 0.25);
    EXPECT_EQ(acceleration.getAcceleration()->timestamp, 99.0);
    EXPECT_EQ(acceleration.getAcceleration()->getReferenceCount(), 1u);

    // Constructed as (losing, getting), reported the other way round.
    auto* a = reinterpret_cast<ui::Widget*>(0x10);
    // Only the pointer values are compared, so two distinct made-up addresses are enough to tell
    // the roles apart.
    auto* b = reinterpret_cast<ui::Widget*>(0x20);
    EventFocus focus(a, b);
    EXPECT_EQ(focus.getType(), Event::Type::FOCUS);
    EXPECT_EQ(focus.getWidgetGetFocus(), b);
    EXPECT_EQ(focus.getWidgetLoseFocus(), a);

    EventCustom custom("APP_ENTER_BACKGROUND");
    EXPECT_EQ(custom.getUserData(), nullptr);
    EXPECT_FALSE(custom.isStopped());
    EXPECT_EQ(custom.getCurrentTarget(), nullptr);

    Touch finger;
    EventTouch touch;
    EXPECT_EQ(touch.getType(), Event::Type::TOUCH);
    // An EventTouch starts with an empty touch list; setEventCode and setTouches then store
    // exactly what they are given.
    EXPECT_TRUE(touch.getTouches().empty());
    touch.setEventCode(EventTouch::EventCode::ENDED);
    touch.setTouches({&finger});
    EXPECT_EQ(touch.getEventCode(), EventTouch::EventCode::ENDED);
    EXPECT_EQ(touch.getTouches(), std::vector<Touch*>{&finger});
}

}  // namespace
}  // namespace dk
