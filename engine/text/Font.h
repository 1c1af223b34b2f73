#pragma once
// The base of the engine's font kinds: each builds the atlas its labels draw from and answers the
// kerning between letters.

#include <memory>
#include <string>

#include "engine/core/base/Ref.h"

namespace dk {

class FontAtlas;

class Font : public Ref {
public:
    // The font's atlas, with one reference for the caller; null when it cannot be made.
    virtual FontAtlas* createFontAtlas() = 0;
    // One entry per letter of the text: entry k is the kerning (pixels) between letters k - 1 and k,
    // entry 0 is 0. Null when the font has nothing to say; outCount is the number of letters.
    virtual std::unique_ptr<int[]> getKerningArray(const std::u32string& text, int& outCount) const = 0;
    // The line height in pixels; only TrueType fonts know it.
    virtual int getFontMaxHeight() const { return 0; }
};

}  // namespace dk
