/*
 * Builds a custom event that stores its own copy of the name and starts with no user data.
 */
#include "engine/core/events/EventCustom.h"

namespace dk {

EventCustom::EventCustom(const std::string& eventName) : Event(Type::CUSTOM), _eventName(eventName) {}

}  // namespace dk
