#pragma once
#include "engine/core/events/Event.h"

namespace dk {

namespace ui {
class Widget;
}

// Focus moving between widgets (neither retained). Note the constructor's order: losing, then getting.
class EventFocus : public Event {
public:
    EventFocus(ui::Widget* widgetLoseFocus, ui::Widget* widgetGetFocus);

    // Borrowed, not retained; either may be null.
    ui::Widget* getWidgetGetFocus() const { return _widgetGetFocus; }
    ui::Widget* getWidgetLoseFocus() const { return _widgetLoseFocus; }

private:
    ui::Widget* _widgetGetFocus;
    ui::Widget* _widgetLoseFocus;
};

}  // namespace dk
