/*
 * Builds an acceleration event that holds its own sample, initialised from the one given.
 */
#include "engine/core/events/EventAcceleration.h"

namespace dk {

EventAcceleration::EventAcceleration(const Acceleration& acceleration)
    : Event(Type::ACCELERATION), _acceleration(acceleration) {}

}  // namespace dk
