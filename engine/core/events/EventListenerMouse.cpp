/*
 * Builds the mouse-wheel listener. init registers, under the shared mouse id, a lambda that hands
 * wheel events to onMouseScroll when it is set. The listener counts as available only with that
 * callback. clone copies it onto a freshly created listener, or returns null when creation fails.
 */
#include "engine/core/events/EventListenerMouse.h"

#include <new>

namespace dk {

EventListenerMouse* EventListenerMouse::create() {
    auto* listener = new (std::nothrow) EventListenerMouse();
    if (listener == nullptr) return nullptr;
    if (!listener->init()) {
        delete listener;
        return nullptr;
    }
    listener->autorelease();
    return listener;
}

bool EventListenerMouse::init() {
    auto forward = [this](Event* event) {
        // A custom event may carry this listener's id as its name: only mouse events are read.
        auto* mouse = dynamic_cast<EventMouse*>(event);
        if (mouse != nullptr && onMouseScroll) onMouseScroll(mouse);
    };
    return EventListener::init(Type::MOUSE, LISTENER_ID, forward);
}

bool EventListenerMouse::checkAvailable() { return static_cast<bool>(onMouseScroll); }

EventListenerMouse* EventListenerMouse::clone() {
    auto* copy = create();
    if (copy == nullptr) return nullptr;
    copy->onMouseScroll = onMouseScroll;
    return copy;
}

}  // namespace dk
