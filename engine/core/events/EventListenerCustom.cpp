/*
 * Builds listeners for named custom events. The event name becomes the listener id, and init wraps
 * the user callback in a lambda that passes on only EventCustom instances. A listener is available
 * only when the base check passes and a callback is set. clone rebuilds a listener under the same
 * id with the same callback.
 */
#include "engine/core/events/EventListenerCustom.h"

#include <new>

#include "engine/core/events/EventCustom.h"

namespace dk {

EventListenerCustom* EventListenerCustom::create(const std::string& eventName,
                                                 const std::function<void(EventCustom*)>& callback) {
    auto* listener = new (std::nothrow) EventListenerCustom();
    if (listener == nullptr) {
        return nullptr;
    }
    // The listener is deleted before autorelease runs, so a failed init returns null and keeps no
    // object.
    if (!listener->init(eventName, callback)) {
        delete listener;
        return nullptr;
    }
    listener->autorelease();
    return listener;
}

bool EventListenerCustom::init(const ListenerID& listenerId, const std::function<void(EventCustom*)>& callback) {
    onCustomEvent = callback;
    auto forward = [this](Event* event) {
        // A name may collide with a built-in id: only custom events are handed on.
        auto* custom = dynamic_cast<EventCustom*>(event);
        if (custom != nullptr && onCustomEvent) {
            onCustomEvent(custom);
        }
    };
    return EventListener::init(Type::CUSTOM, listenerId, forward);
}

bool EventListenerCustom::checkAvailable() {
    return EventListener::checkAvailable() && static_cast<bool>(onCustomEvent);
}

EventListenerCustom* EventListenerCustom::clone() { return create(_listenerID, onCustomEvent); }

}  // namespace dk
