#pragma once
// The device facade. Placeholder: only the text rendering the texture code calls; it renders
// nothing yet, so every text texture fails until the platform's text drawing arrives.

#include <cstdint>

#include "engine/core/Data.h"
#include "engine/text/TextDefinition.h"

namespace dk {

class Device {
public:
    // Low four bits: 1 left, 2 right, 3 centre; high four: 1 top, 2 bottom, 3 centre.
    enum class TextAlign : uint32_t {
        CENTER = 0x33,
        TOP = 0x13,
        TOP_RIGHT = 0x12,
        RIGHT = 0x32,
        BOTTOM_RIGHT = 0x22,
        BOTTOM = 0x23,
        BOTTOM_LEFT = 0x21,
        LEFT = 0x31,
        TOP_LEFT = 0x11,
    };

    // RGBA8888 pixels of the rendered text, or empty data; width, height and the premultiplied flag
    // are written only on success.
    static Data getTextureDataForText(const char* text, const TextDefinition& textDefinition, TextAlign align,
                                      int& width, int& height, bool& hasPremultipliedAlpha);
};

}  // namespace dk
