#pragma once
#include <functional>

#include "engine/core/events/EventListener.h"
#include "engine/core/events/EventMouse.h"

namespace dk {

// The mouse wheel. Listeners that belong to a node hear it in the scene graph's order, top first,
// each camera's nodes with that camera visiting (as touches); one that uses the wheel stops it.
class EventListenerMouse : public EventListener {
public:
    static constexpr const char* LISTENER_ID = LISTENER_ID_MOUSE;

    static EventListenerMouse* create();
    bool init();

    // Available once the callback is set.
    bool checkAvailable() override;
    EventListenerMouse* clone() override;

    std::function<void(EventMouse*)> onMouseScroll;

private:
    EventListenerMouse() = default;
};

}  // namespace dk
