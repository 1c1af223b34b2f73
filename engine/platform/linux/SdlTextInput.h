#pragma once

union SDL_Event;

namespace dk {

// Hands keyboard text from SDL's event loop to the input-method dispatcher: committed text
// (SDL_TEXTINPUT, already UTF-8) becomes dispatchInsertText, the backspace key
// dispatchDeleteBackward. Returns true when the event was one of these. The desktop has no on-screen
// keyboard, so no keyboard show or hide notifications come from here.
bool handleSdlTextInputEvent(const SDL_Event& event);

}  // namespace dk
