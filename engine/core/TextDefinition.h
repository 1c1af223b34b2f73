#pragma once
// The record with which labels ask for text drawn in a system font, and the alignments it carries.
#include <cstdint>
#include <string>

#include "engine/core/math/Color.h"
#include "engine/core/math/Size.h"

namespace dk {

enum class TextHAlignment : std::int32_t { LEFT = 0, CENTER = 1, RIGHT = 2 };
enum class TextVAlignment : std::int32_t { TOP = 0, CENTER = 1, BOTTOM = 2 };

struct TextDefinition {
    // A font name, or a path to a font file (only its last component without extension counts).
    std::string fontName;
    // Points of the bitmap (already multiplied by the content scale factor).
    std::int32_t fontSize = 0;
    TextHAlignment alignment = TextHAlignment::CENTER;
    TextVAlignment vertAlignment = TextVAlignment::TOP;
    // The box; 0 in a direction means the text's own measured length.
    Size dimensions;
    Color3B fontFillColor{255, 255, 255};
    std::uint8_t fontAlpha = 255;
    bool strokeEnabled = false;
    Color3B strokeColor{0, 0, 0};
    std::uint8_t strokeAlpha = 255;
    float strokeSize = 0.0f;
    bool enableWrap = true;
    // 0 none, 1 clamp, 2 shrink, 3 resize height.
    std::int32_t overflow = 0;
};

}  // namespace dk
