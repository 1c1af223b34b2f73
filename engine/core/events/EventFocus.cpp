/*
 * Builds a focus event; the arguments arrive losing-first, while the members are declared
 * gaining-first.
 */
#include "engine/core/events/EventFocus.h"

namespace dk {

EventFocus::EventFocus(ui::Widget* widgetLoseFocus, ui::Widget* widgetGetFocus)
    : Event(Type::FOCUS), _widgetGetFocus(widgetGetFocus), _widgetLoseFocus(widgetLoseFocus) {}

}  // namespace dk
