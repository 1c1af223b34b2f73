#pragma once
#include <cstdint>

#include "engine/core/events/Event.h"

namespace dk {

// A key press or release.
class EventKeyboard : public Event {
public:
    enum class KeyCode : std::int32_t {
        KEY_NONE = 0,
        // Also what the platform layer reports for the back key.
        KEY_ESCAPE = 6,
    };

    EventKeyboard(KeyCode keyCode, bool isPressed);

    KeyCode getKeyCode() const { return _keyCode; }
    bool isPressed() const { return _isPressed; }

private:
    KeyCode _keyCode;
    bool _isPressed;
};

}  // namespace dk
