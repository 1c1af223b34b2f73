/*
 * Connects touch, keyboard and accelerometer input to the layer. Each set…Enabled call removes or
 * registers a listener with the event dispatcher, and each listener is built from lambdas that
 * forward events to the layer's virtual hooks. Apart from onTouchBegan, which claims every touch,
 * the default hooks do nothing. Touch mode and swallowing are fixed into the touch listener when
 * it is built, so changing either one rebuilds it.
 */
#include "engine/scene/Layer.h"

#include <new>

#include "engine/core/Director.h"
#include "engine/core/base/StringUtils.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/core/events/EventListenerAcceleration.h"
#include "engine/core/events/EventListenerKeyboard.h"
#include "engine/core/events/EventListenerTouchAllAtOnce.h"
#include "engine/core/events/EventListenerTouchOneByOne.h"
#include "engine/platform/Device.h"

namespace dk {

Layer::Layer() {
    setPositionIgnoresAnchor(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

Layer* Layer::create() {
    auto* layer = new (std::nothrow) Layer();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool Layer::init() {
    // Needs _director to be set. The content size is taken from the window only at init time.
    setContentSize(_director->getWinSize());
    return true;
}

std::string Layer::getDescription() const { return StringUtils::format("<Layer | Tag = %d>", _tag); }

bool Layer::onTouchBegan(Touch*, Event*) { return true; }
void Layer::onTouchMoved(Touch*, Event*) {}
void Layer::onTouchEnded(Touch*, Event*) {}
void Layer::onTouchCancelled(Touch*, Event*) {}
void Layer::onTouchesBegan(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesMoved(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesEnded(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesCancelled(const std::vector<Touch*>&, Event*) {}
void Layer::onAcceleration(Acceleration*, Event*) {}
void Layer::onKeyPressed(EventKeyboard::KeyCode, Event*) {}
void Layer::onKeyReleased(EventKeyboard::KeyCode, Event*) {}

void Layer::setTouchEnabled(bool enabled) {
    // A repeated call with the same value does nothing, so a listener is never registered twice.
    if (_touchEnabled == enabled) return;
    _touchEnabled = enabled;
    if (!enabled) {
        _eventDispatcher->removeEventListener(_touchListener);
        _touchListener = nullptr;
        return;
    }
    if (_touchListener) return;
    // Only the one-by-one listener takes the swallow flag; there, onTouchBegan's return value
    // decides whether the touch is claimed.
    if (_touchMode == TouchMode::ONE_BY_ONE) {
        auto* listener = EventListenerTouchOneByOne::create();
        if (!listener) return;
        listener->setSwallowTouches(_swallowsTouches);
        // The lambdas call the virtual hooks, so a subclass's overrides receive the events.
        listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
        listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
        listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
        listener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
        _touchListener = listener;
    } else {
        auto* listener = EventListenerTouchAllAtOnce::create();
        if (!listener) return;
        listener->onTouchesBegan = [this](const std::vector<Touch*>& t, Event* e) { onTouchesBegan(t, e); };
        listener->onTouchesMoved = [this](const std::vector<Touch*>& t, Event* e) { onTouchesMoved(t, e); };
        listener->onTouchesEnded = [this](const std::vector<Touch*>& t, Event* e) { onTouchesEnded(t, e); };
        listener->onTouchesCancelled = [this](const std::vector<Touch*>& t, Event* e) { onTouchesCancelled(t, e); };
        _touchListener = listener;
    }
    // The listener is registered for this node, so its dispatch follows the layer's place in the
    // scene graph.
    _eventDispatcher->addListenerForNode(_touchListener, this);
}

void Layer::setTouchMode(TouchMode mode) {
    if (_touchMode == mode) return;
    _touchMode = mode;
    // Off then on: while touch is enabled, setTouchEnabled(true) on its own would return at its
    // first check. Switching off first removes the old listener, so a new one is built with the
    // new settings.
    if (_touchEnabled) {
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

void Layer::setSwallowsTouches(bool swallowsTouches) {
    if (_swallowsTouches == swallowsTouches) return;
    _swallowsTouches = swallowsTouches;
    // Uses the same rebuild as setTouchMode, so the new swallow flag reaches a fresh listener.
    if (_touchEnabled) {
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

void Layer::setAccelerometerEnabled(bool enabled) {
    if (enabled == _accelerometerEnabled) return;
    _accelerometerEnabled = enabled;
    // The device setting follows the flag, and any earlier listener is removed before a new one is
    // made.
    Device::setAccelerometerEnabled(enabled);
    _eventDispatcher->removeEventListener(_accelerationListener);
    _accelerationListener = nullptr;
    if (enabled) {
        _accelerationListener =
            EventListenerAcceleration::create([this](Acceleration* a, Event* e) { onAcceleration(a, e); });
        _eventDispatcher->addListenerForNode(_accelerationListener, this);
    }
}

void Layer::setAccelerometerInterval(double interval) {
    // A call made while the accelerometer is off or the layer is not running is dropped, not
    // stored for later.
    if (_accelerometerEnabled && _running) Device::setAccelerometerInterval(float(interval));
}

void Layer::setKeyboardEnabled(bool enabled) {
    if (enabled == _keyboardEnabled) return;
    _keyboardEnabled = enabled;
    _eventDispatcher->removeEventListener(_keyboardListener);
    _keyboardListener = nullptr;
    if (enabled) {
        _keyboardListener = EventListenerKeyboard::create();
        if (!_keyboardListener) return;
        _keyboardListener->onKeyPressed = [this](EventKeyboard::KeyCode k, Event* e) { onKeyPressed(k, e); };
        _keyboardListener->onKeyReleased = [this](EventKeyboard::KeyCode k, Event* e) { onKeyReleased(k, e); };
        _eventDispatcher->addListenerForNode(_keyboardListener, this);
    }
}

// Keypad is another name for the keyboard here: both share _keyboardEnabled and the same listener.
void Layer::setKeypadEnabled(bool enabled) { setKeyboardEnabled(enabled); }

}  // namespace dk
