/*
 * Builds custom events: each is typed CUSTOM and carries the name it was made with.
 */
#include "engine/core/EventCustom.h"

namespace dk {

EventCustom::EventCustom(const std::string& eventName) : Event(Type::CUSTOM), _eventName(eventName) {}

}  // namespace dk
