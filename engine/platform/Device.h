#pragma once
// The device the game runs on: screen density, the accelerometer switch, and text drawn in a system
// font into an RGBA bitmap (the route by which labels in system fonts get their texture).
#include <cstdint>

#include "engine/core/base/Data.h"
#include "engine/core/base/TextDefinition.h"

namespace dk {

class Device {
public:
    // Two 4-bit fields: low = across (1 left, 2 right, 3 centre; else left), high = top to bottom
    // (1 top, 2 bottom, 3 centre; else top). Any other value of the fields is allowed.
    enum class TextAlign : std::uint32_t {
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

    Device() = delete;

    // Dots per inch of the screen, worked out once; 160 when the display reports none.
    static int getDPI();

    // A desktop has no accelerometer: these switch nothing.
    static void setAccelerometerEnabled(bool enabled);
    static void setAccelerometerInterval(float interval);

    // The text drawn into a premultiplied RGBA bitmap of width x height (rows top first). Empty on
    // any failure (null text, no font, text that is not UTF-8, nothing to measure, no memory);
    // width, height and the premultiplied flag are written only on success.
    static Data getTextureDataForText(const char* text, const TextDefinition& textDefinition, TextAlign align,
                                      int& width, int& height, bool& hasPremultipliedAlpha);
};

}  // namespace dk
