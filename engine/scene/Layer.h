#pragma once
// A node that can take touches, keys and accelerometer readings: switching one on registers a
// listener for the layer at scene-graph priority whose callbacks are the layer's overridable hooks.
#include <string>
#include <vector>

#include "engine/core/events/EventKeyboard.h"
#include "engine/scene/Node.h"

namespace dk {

class Acceleration;
class Event;
class EventListener;
class EventListenerKeyboard;
class EventListenerAcceleration;
class Touch;

class Layer : public Node {
public:
    enum class TouchMode : int { ALL_AT_ONCE = 0, ONE_BY_ONE = 1 };

    static Layer* create();

    std::string getDescription() const override;
    // Content size = the director's window size.
    bool init() override;

    // Kept for subclasses of the old touch interface; nothing overrides them.
    virtual bool legacyTouchBegan(Touch*, Event*) { return false; }
    virtual void legacyTouchMoved(Touch*, Event*) {}
    virtual void legacyTouchEnded(Touch*, Event*) {}
    virtual void legacyTouchCancelled(Touch*, Event*) {}
    virtual void legacyTouchesBegan(const std::vector<Touch*>&, Event*) {}
    virtual void legacyTouchesMoved(const std::vector<Touch*>&, Event*) {}
    virtual void legacyTouchesEnded(const std::vector<Touch*>&, Event*) {}
    virtual void legacyTouchesCancelled(const std::vector<Touch*>&, Event*) {}

    // Claims every finger unless overridden.
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    virtual void onTouchesBegan(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesMoved(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesEnded(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesCancelled(const std::vector<Touch*>& touches, Event* event);

    virtual void legacyAccelerate(Acceleration*) {}
    virtual void onAcceleration(Acceleration* acceleration, Event* event);
    virtual void legacyRegisterTouches() {}

    // A change while touch is on swaps the listener for one of the new kind.
    virtual void setTouchMode(TouchMode mode);
    virtual TouchMode getTouchMode() const { return _touchMode; }
    virtual void setSwallowsTouches(bool swallowsTouches);
    virtual bool isSwallowsTouches() const { return _swallowsTouches; }

    virtual bool isAccelerometerEnabled() const { return _accelerometerEnabled; }
    virtual void setAccelerometerEnabled(bool enabled);
    // Passed on only while the accelerometer is on and the layer runs.
    virtual void setAccelerometerInterval(double interval);

    virtual bool isKeyboardEnabled() const { return _keyboardEnabled; }
    virtual void setKeyboardEnabled(bool enabled);
    virtual void legacyKeyPressed(EventKeyboard::KeyCode) {}
    virtual void legacyKeyReleased(EventKeyboard::KeyCode) {}
    virtual void onKeyPressed(EventKeyboard::KeyCode keyCode, Event* event);
    virtual void onKeyReleased(EventKeyboard::KeyCode keyCode, Event* event);
    virtual bool isKeypadEnabled() const { return _keyboardEnabled; }
    virtual void setKeypadEnabled(bool enabled);
    virtual void keyHookA() {}
    virtual void keyHookB() {}

    bool isTouchEnabled() const { return _touchEnabled; }
    void setTouchEnabled(bool enabled);

    // The listeners while registered (null otherwise); the layer does not retain them.
    EventListener* getTouchListener() const { return _touchListener; }
    // Held by the event dispatcher while registered (not by the layer); borrowed; null when off.
    EventListenerKeyboard* getKeyboardListener() const { return _keyboardListener; }
    EventListenerAcceleration* getAccelerationListener() const { return _accelerationListener; }

protected:
    Layer();

    bool _touchEnabled = false;
    bool _accelerometerEnabled = false;
    bool _keyboardEnabled = false;
    EventListener* _touchListener = nullptr;
    EventListenerKeyboard* _keyboardListener = nullptr;
    EventListenerAcceleration* _accelerationListener = nullptr;
    TouchMode _touchMode = TouchMode::ALL_AT_ONCE;
    bool _swallowsTouches = true;
};

}  // namespace dk
