#pragma once
#include <functional>

#include "engine/core/events/EventKeyboard.h"
#include "engine/core/events/EventListener.h"

namespace dk {

// Key presses and releases; each goes to its own callback, when that one is set.
class EventListenerKeyboard : public EventListener {
public:
    static constexpr char LISTENER_ID[] = "__dk_keyboard";

    static EventListenerKeyboard* create();
    bool init();

    // Available once either callback is set.
    bool checkAvailable() override;
    EventListenerKeyboard* clone() override;

    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyPressed;
    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyReleased;

private:
    EventListenerKeyboard() = default;
};

}  // namespace dk
