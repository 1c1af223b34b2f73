/*
 * Tests Layer defaults and how the touch, keyboard and accelerometer switches create, replace and
 * unregister event listeners. The callbacks of those listeners reach the layer's overridable
 * hooks. HookLayer records each hook call as a string, so the order of delivered events can be
 * compared. LayerTest makes a fresh scene the running one, enables the event dispatcher and adds
 * one HookLayer. TearDown swaps in an empty scene and restores the dispatcher's earlier enabled
 * state. touch() dispatches a one-finger event with the given phase.
 */
#include "engine/scene/Layer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/base/RefPtr.h"
#include "engine/core/events/Acceleration.h"
#include "engine/core/events/EventAcceleration.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/core/events/EventKeyboard.h"
#include "engine/core/events/EventListenerAcceleration.h"
#include "engine/core/events/EventListenerKeyboard.h"
#include "engine/core/events/EventListenerTouchAllAtOnce.h"
#include "engine/core/events/EventListenerTouchOneByOne.h"
#include "engine/core/events/EventTouch.h"
#include "engine/core/events/Touch.h"
#include "engine/scene/Scene.h"
#include "tests/engine/scene/NodeTestSupport.h"

namespace dk {
namespace {

// Every hook the listeners reach is recorded, so overrides are shown to receive the events.
class HookLayer : public Layer {
public:
    // Returning true claims the touch, so the one-by-one listener also delivers its ended phase,
    // as OneByOne... expects.
    bool onTouchBegan(Touch*, Event*) override {
        calls.push_back("began");
        return true;
    }
    void onTouchEnded(Touch*, Event*) override { calls.push_back("ended"); }
    // Records the touch count, e.g. "touchesBegan:1" for the single finger that touch() sends.
    void onTouchesBegan(const std::vector<Touch*>& t, Event*) override {
        calls.push_back("touchesBegan:" + std::to_string(t.size()));
    }
    void onKeyPressed(EventKeyboard::KeyCode, Event*) override { calls.push_back("keyPressed"); }
    void onKeyReleased(EventKeyboard::KeyCode, Event*) override { calls.push_back("keyReleased"); }
    // The x component is truncated to int, so x = 3 records "accel:3".
    void onAcceleration(Acceleration* a, Event*) override { calls.push_back("accel:" + std::to_string(int(a->x))); }

    std::vector<std::string> calls;
};

class LayerTest : public test::SceneGraphTest {
protected:
    void SetUp() override {
        director = Director::getInstance();
        director->setWinSize(Size(1500, 750));
        dispatcher = director->getEventDispatcher();
        // Remembered so TearDown can put the dispatcher back as it found it.
        wasEnabled = dispatcher->isEnabled();
        dispatcher->setEnabled(true);
        scene = Scene::create();
        director->replaceScene(scene);
        // A frame is drawn so the scene switch is carried out before the layer is added.
        director->drawScene();
        layer = test::makeNode<HookLayer>();
        scene->addChild(layer);
    }
    void TearDown() override {
        // An empty scene plus a drawn frame takes the test scene and its layer out of the running
        // scene before the dispatcher is restored.
        director->replaceScene(Scene::create());
        director->drawScene();
        dispatcher->setEnabled(wasEnabled);
        test::SceneGraphTest::TearDown();
    }
    void touch(EventTouch::EventCode code) {
        EventTouch event;
        event.setEventCode(code);
        // The same fixture-owned Touch is reused for every phase, so began and ended refer to one
        // finger.
        event.setTouches({&finger});
        dispatcher->dispatchEvent(&event);
    }

    Director* director = nullptr;
    EventDispatcher* dispatcher = nullptr;
    bool wasEnabled = false;
    Scene* scene = nullptr;
    HookLayer* layer = nullptr;
    Touch finger;
};

TEST_F(LayerTest, DefaultsAndDescription) {
    EXPECT_EQ(layer->getContentSize(), Size(1500, 750));
    // A Layer ignores its anchor when positioned. Swallowing starts on, but with touch off there
    // is no listener yet.
    EXPECT_TRUE(layer->isPositionIgnoringAnchor());
    EXPECT_EQ(layer->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(layer->getTouchMode(), Layer::TouchMode::ALL_AT_ONCE);
    EXPECT_TRUE(layer->isSwallowsTouches());
    EXPECT_FALSE(layer->isTouchEnabled());
    EXPECT_EQ(layer->getTouchListener(), nullptr);
    layer->setTag(4);
    EXPECT_EQ(layer->getDescription(), "<Layer | Tag = 4>");
}

TEST_F(LayerTest, OneByOneModeBeforeTouchIsOnGivesASingleTouchListenerWithTheSwallowFlag) {
    layer->setTouchMode(Layer::TouchMode::ONE_BY_ONE);
    layer->setSwallowsTouches(false);
    EXPECT_EQ(layer->getTouchListener(), nullptr) << "only stored while touch is off";
    layer->setTouchEnabled(true);
    auto* single = dynamic_cast<EventListenerTouchOneByOne*>(layer->getTouchListener());
    ASSERT_NE(single, nullptr);
    // The swallow flag set while touch was off is applied when the listener is built.
    EXPECT_FALSE(single->isSwallowTouches());
    EXPECT_TRUE(single->isRegistered());

    touch(EventTouch::EventCode::BEGAN);
    touch(EventTouch::EventCode::ENDED);
    EXPECT_EQ(layer->calls, (std::vector<std::string>{"began", "ended"}));

    // The swallow flag changes the listener too.
    auto keepSingle = dk::retained(single);
    layer->setSwallowsTouches(true);
    auto* swallowing = dynamic_cast<EventListenerTouchOneByOne*>(layer->getTouchListener());
    ASSERT_NE(swallowing, nullptr);
    EXPECT_NE(swallowing, single);
    EXPECT_TRUE(swallowing->isSwallowTouches());
    // Changing the swallow flag builds a new listener and unregisters the old one.
    EXPECT_FALSE(single->isRegistered());
}

TEST_F(LayerTest, ChangingTheModeWhileTouchIsOnSwapsTheListenerKind) {
    layer->setTouchEnabled(true);
    EventListener* first = layer->getTouchListener();
    ASSERT_NE(dynamic_cast<EventListenerTouchAllAtOnce*>(first), nullptr);
    auto keepFirst = dk::retained(first);
    layer->setTouchMode(Layer::TouchMode::ONE_BY_ONE);
    EXPECT_NE(dynamic_cast<EventListenerTouchOneByOne*>(layer->getTouchListener()), nullptr);
    EXPECT_FALSE(first->isRegistered());
    keepFirst = nullptr;

    // Switching back to ALL_AT_ONCE delivers a began phase as one touchesBegan call with one
    // touch.
    layer->setTouchMode(Layer::TouchMode::ALL_AT_ONCE);
    touch(EventTouch::EventCode::BEGAN);
    EXPECT_EQ(layer->calls, std::vector<std::string>{"touchesBegan:1"});

    // Turning touch off drops the listener, so the later dispatch reaches no hook.
    layer->setTouchEnabled(false);
    EXPECT_EQ(layer->getTouchListener(), nullptr);
    layer->calls.clear();
    touch(EventTouch::EventCode::BEGAN);
    EXPECT_TRUE(layer->calls.empty());
}

TEST_F(LayerTest, KeyboardAndAccelerometerListenersComeAndGo) {
    // The keypad switch turns on the keyboard listener, so both getters report true.
    layer->setKeypadEnabled(true);
    EXPECT_TRUE(layer->isKeyboardEnabled());
    EXPECT_TRUE(layer->isKeypadEnabled());
    ASSERT_NE(layer->getKeyboardListener(), nullptr);
    EventKeyboard press(EventKeyboard::KeyCode::KEY_ESCAPE, true);
    EventKeyboard release(EventKeyboard::KeyCode::KEY_ESCAPE, false);
    dispatcher->dispatchEvent(&press);
    dispatcher->dispatchEvent(&release);

    layer->setAccelerometerEnabled(true);
    ASSERT_NE(layer->getAccelerationListener(), nullptr);
    // Only while running and switched on; neither changes anything on a desktop.
    layer->setAccelerometerInterval(0.5);
    Acceleration a;
    a.x = 3;
    EventAcceleration sample(a);
    // Recorded only because the acceleration listener exists; the interval call before it changes
    // nothing here.
    dispatcher->dispatchEvent(&sample);
    EXPECT_EQ(layer->calls, (std::vector<std::string>{"keyPressed", "keyReleased", "accel:3"}));

    // Turning each off removes its listener, so the repeated press and sample record nothing.
    layer->setKeyboardEnabled(false);
    layer->setAccelerometerEnabled(false);
    EXPECT_EQ(layer->getKeyboardListener(), nullptr);
    EXPECT_EQ(layer->getAccelerationListener(), nullptr);
    layer->calls.clear();
    dispatcher->dispatchEvent(&press);
    dispatcher->dispatchEvent(&sample);
    EXPECT_TRUE(layer->calls.empty());
}

TEST_F(LayerTest, ListenersGoWithTheLayer) {
    layer->setTouchEnabled(true);
    layer->setKeyboardEnabled(true);
    EventListener* listener = layer->getTouchListener();
    // Retained so the listener can still be queried after the layer is removed and the pool is
    // drained.
    auto keepListener = dk::retained(listener);
    layer->removeFromParent();
    drainPool();
    // Removing the layer from the scene leaves its touch listener unregistered.
    EXPECT_FALSE(listener->isRegistered());
}

}  // namespace
}  // namespace dk
