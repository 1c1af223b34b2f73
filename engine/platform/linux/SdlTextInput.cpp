/*
 * Routes SDL text events to the IMEDispatcher singleton. Committed text is inserted with its
 * measured length, and a backspace press deletes backward; everything else returns false for the
 * caller.
 */
#include "engine/platform/linux/SdlTextInput.h"

#include <SDL.h>

#include <cstring>

#include "engine/core/events/IMEDispatcher.h"

namespace dk {

bool handleSdlTextInputEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_TEXTINPUT: {
            // The text is terminated within its fixed-size field; never read past that field.
            const char* text = event.text.text;
            std::size_t length = strnlen(text, sizeof(event.text.text));
            IMEDispatcher::getInstance()->dispatchInsertText(text, length);
            return true;
        }
        case SDL_KEYDOWN:
            // Repeat is not checked, so each auto-repeated backspace press deletes once more; key
            // releases fall to default.
            if (event.key.keysym.sym == SDLK_BACKSPACE) {
                IMEDispatcher::getInstance()->dispatchDeleteBackward();
                return true;
            }
            return false;
        default:
            return false;
    }
}

}  // namespace dk
