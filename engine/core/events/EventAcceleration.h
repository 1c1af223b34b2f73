#pragma once
#include "engine/core/events/Acceleration.h"
#include "engine/core/events/Event.h"

namespace dk {

// Carries a copy of one accelerometer sample.
class EventAcceleration : public Event {
public:
    explicit EventAcceleration(const Acceleration& acceleration);

    // Borrowed: the sample lives in the event.
    Acceleration* getAcceleration() { return &_acceleration; }
    const Acceleration* getAcceleration() const { return &_acceleration; }

private:
    Acceleration _acceleration;
};

}  // namespace dk
