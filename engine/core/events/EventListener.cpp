/*
 * Sets up a listener's starting flags, reports whether it has a callback, and maps each event type
 * to the id that the dispatcher files listeners under.
 */
#include "engine/core/events/EventListener.h"

#include "engine/core/events/EventCustom.h"
#include "engine/core/events/EventListenerAcceleration.h"
#include "engine/core/events/EventListenerKeyboard.h"

namespace dk {

EventListener::~EventListener() = default;

// Leaves the listener paused and unregistered, so it hears nothing until the dispatcher registers
// and resumes it; always returns true.
bool EventListener::init(Type type, const ListenerID& listenerId, const std::function<void(Event*)>& callback) {
    _onEvent = callback;
    _type = type;
    _listenerID = listenerId;
    _isRegistered = false;
    _paused = true;
    _isEnabled = true;
    return true;
}

// An empty callback makes the dispatcher refuse registration.
bool EventListener::checkAvailable() { return static_cast<bool>(_onEvent); }

EventListener::ListenerID listenerIdForEvent(const Event* event) {
    switch (event->getType()) {
        case Event::Type::KEYBOARD:
            return EventListenerKeyboard::LISTENER_ID;
        case Event::Type::ACCELERATION:
            return EventListenerAcceleration::LISTENER_ID;
        case Event::Type::MOUSE:
            return LISTENER_ID_MOUSE;
        case Event::Type::FOCUS:
            return LISTENER_ID_FOCUS;
        case Event::Type::GAME_CONTROLLER:
            return LISTENER_ID_GAME_CONTROLLER;
        case Event::Type::CUSTOM: {
            // An event typed custom that is not an EventCustom falls back to the empty id, the
            // same as unknown types.
            auto* custom = dynamic_cast<const EventCustom*>(event);
            return custom != nullptr ? custom->getEventName() : EventListener::ListenerID();
        }
        default:
            return {};
    }
}

}  // namespace dk
