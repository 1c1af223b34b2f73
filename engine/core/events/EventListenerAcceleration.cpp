/*
 * Builds the accelerometer listener. create allocates without throwing, runs init and autoreleases
 * the result, returning null when either step fails. init stores the user callback and registers
 * with the base listener a forwarding lambda that takes the acceleration sample out of the event.
 * clone builds a fresh listener around the same callback.
 */
#include "engine/core/events/EventListenerAcceleration.h"

#include <new>

#include "engine/core/events/EventAcceleration.h"

namespace dk {

EventListenerAcceleration* EventListenerAcceleration::create(
    const std::function<void(Acceleration*, Event*)>& callback) {
    // Nothrow new turns an allocation failure into a null return instead of an exception.
    auto* listener = new (std::nothrow) EventListenerAcceleration();
    if (listener == nullptr) {
        return nullptr;
    }
    if (!listener->init(callback)) {
        delete listener;
        return nullptr;
    }
    listener->autorelease();
    return listener;
}

bool EventListenerAcceleration::init(const std::function<void(Acceleration*, Event*)>& callback) {
    onAccelerationEvent = callback;
    auto forward = [this](Event* event) {
        // An empty callback is skipped rather than called; other events under this id are ignored.
        auto* acceleration = dynamic_cast<EventAcceleration*>(event);
        if (acceleration != nullptr && onAccelerationEvent) {
            onAccelerationEvent(acceleration->getAcceleration(), event);
        }
    };
    return EventListener::init(Type::ACCELERATION, LISTENER_ID, forward);
}

bool EventListenerAcceleration::checkAvailable() { return true; }

EventListenerAcceleration* EventListenerAcceleration::clone() { return create(onAccelerationEvent); }

}  // namespace dk
