#pragma once

namespace dk {

// Which glyphs a TrueType font renders into its atlas when the atlas is made; the rest follow as
// texts need them.
enum class GlyphSet : int {
    ON_DEMAND = 0,
    PRINTABLE_ASCII = 1,  // the space and "!" to "~"
    ASCII_AND_LATIN1 = 2,  // the space, "!" to "~" and U+00A1 to U+00FE
    CUSTOM = 3,  // the characters of a given UTF-8 string
};

}  // namespace dk
