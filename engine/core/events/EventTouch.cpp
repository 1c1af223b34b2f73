/*
 * Builds a touch event, reserving room for MAX_TOUCHES (15) touch pointers.
 */
#include "engine/core/events/EventTouch.h"

namespace dk {

EventTouch::EventTouch() : Event(Type::TOUCH) { _touches.reserve(MAX_TOUCHES); }

}  // namespace dk
