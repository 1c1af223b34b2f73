/*
 * Builds a keyboard event holding the key and whether it was pressed.
 */
#include "engine/core/events/EventKeyboard.h"

namespace dk {

EventKeyboard::EventKeyboard(KeyCode keyCode, bool isPressed)
    : Event(Type::KEYBOARD), _keyCode(keyCode), _isPressed(isPressed) {}

}  // namespace dk
