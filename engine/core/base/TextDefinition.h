#pragma once
// The style a label hands over when it draws text in a system font: the texture code scales a copy
// and the platform's text drawing renders it into a bitmap.

#include <cstdint>
#include <string>

#include "engine/core/math/Color.h"
#include "engine/core/math/Size.h"

namespace dk {

enum class TextHAlignment : int32_t { LEFT = 0, CENTER = 1, RIGHT = 2 };
enum class TextVAlignment : int32_t { TOP = 0, CENTER = 1, BOTTOM = 2 };

struct TextDefinition {
    // A font name, or a path to a font file (only its last component without extension counts).
    std::string fontName;
    // Points of the bitmap (already multiplied by the content scale factor).
    int32_t fontSize = 0;
    TextHAlignment alignment = TextHAlignment::CENTER;
    TextVAlignment vertAlignment = TextVAlignment::TOP;
    // 0 in a direction: the box takes the text's measured length there.
    Size dimensions;
    Color3B fontFillColor = Color3B::WHITE;
    uint8_t fontAlpha = 255;

    bool shadowEnabled = false;
    Size shadowOffset;
    float shadowBlur = 0.0f;
    float shadowOpacity = 0.0f;

    bool strokeEnabled = false;
    Color3B strokeColor = Color3B::BLACK;
    uint8_t strokeAlpha = 255;
    float strokeSize = 0.0f;

    bool enableWrap = true;
    // 0 none, 1 clamp, 2 shrink, 3 resize height.
    int32_t overflow = 0;
};

// The names the texture code and the labels use for the same record.
using FontDefinition = TextDefinition;
using SystemFontDefinition = TextDefinition;

}  // namespace dk
