/*
 * Declares the accelerometer listener, which is made only through create and filed under one fixed
 * id.
 */
#pragma once
#include <functional>

#include "engine/core/events/EventListener.h"

namespace dk {

class Acceleration;

// Accelerometer samples.
class EventListenerAcceleration : public EventListener {
public:
    // The id that init passes to the base listener for every accelerometer listener.
    static constexpr char LISTENER_ID[] = "__dk_acceleration";

    static EventListenerAcceleration* create(const std::function<void(Acceleration*, Event*)>& callback);
    bool init(const std::function<void(Acceleration*, Event*)>& callback);

    // Always available.
    bool checkAvailable() override;
    EventListenerAcceleration* clone() override;

    std::function<void(Acceleration*, Event*)> onAccelerationEvent;

private:
    // Private, so instances come only from create.
    EventListenerAcceleration() = default;
};

}  // namespace dk
