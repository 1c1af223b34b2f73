#pragma once

#include <string>

#include "engine/text/GlyphSet.h"

namespace dk {

// What a label asks of a TrueType font: the file, the size in points and the style.
struct TrueTypeConfig {
    std::string fontFilePath;
    float fontSize = 12.0f;
    GlyphSet glyphs = GlyphSet::ON_DEMAND;
    // UTF-8 characters rendered up front with GlyphSet::CUSTOM; not owned.
    const char* customGlyphs = nullptr;
    bool distanceFieldEnabled = false;
    // Points; greater than 0 draws an outline around every glyph.
    int outlineSize = 0;
    bool italics = false;
    bool bold = false;
    bool underline = false;
    bool strikethrough = false;
};

}  // namespace dk
