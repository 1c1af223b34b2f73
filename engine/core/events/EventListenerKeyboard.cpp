/*
 * Builds the keyboard listener. It is registered under its fixed id with a lambda that routes each
 * keyboard event by its pressed state: a press goes to onKeyPressed and a release to
 * onKeyReleased, and each call is skipped when its callback is unset. The callbacks are public
 * fields set after create, so clone makes a bare listener and copies both across.
 */
#include "engine/core/events/EventListenerKeyboard.h"

#include <new>

namespace dk {

EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* listener = new (std::nothrow) EventListenerKeyboard();
    if (listener == nullptr) {
        return nullptr;
    }
    if (!listener->init()) {
        delete listener;
        return nullptr;
    }
    listener->autorelease();
    return listener;
}

bool EventListenerKeyboard::init() {
    auto forward = [this](Event* event) {
        // A custom event may carry this listener's id as its name: only keyboard events are read.
        auto* keyboard = dynamic_cast<EventKeyboard*>(event);
        if (keyboard == nullptr) {
            return;
        }
        if (keyboard->isPressed()) {
            if (onKeyPressed) {
                onKeyPressed(keyboard->getKeyCode(), event);
            }
        } else if (onKeyReleased) {
            onKeyReleased(keyboard->getKeyCode(), event);
        }
    };
    return EventListener::init(Type::KEYBOARD, LISTENER_ID, forward);
}

bool EventListenerKeyboard::checkAvailable() { return onKeyPressed || onKeyReleased; }

// Returns null when the new listener cannot be made; otherwise both callbacks are copied, empty
// ones included.
EventListenerKeyboard* EventListenerKeyboard::clone() {
    auto* copy = create();
    if (copy == nullptr) {
        return nullptr;
    }
    copy->onKeyPressed = onKeyPressed;
    copy->onKeyReleased = onKeyReleased;
    return copy;
}

}  // namespace dk
