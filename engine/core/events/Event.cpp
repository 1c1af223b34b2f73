/*
 * Builds an event of the given type, not stopped and with no current target.
 */
#include "engine/core/events/Event.h"

namespace dk {

Event::Event(Type type) : _type(type) {}

Event::~Event() = default;

}  // namespace dk
