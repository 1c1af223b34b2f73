#pragma once
// A TrueType/OpenType font on FreeType 2: one face per font object, read from the file's bytes,
// which are loaded once per file and shared by every size and style of it. Renders single glyphs
// as 8-bit coverage, optionally with a stroked outline blended in as a second channel, or as a
// signed distance field, into the pages of the one atlas it makes. Main thread only.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_STROKER_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math/Rect.h"
#include "engine/text/Font.h"
#include "engine/text/GlyphSet.h"

namespace dk {

class FontAtlas;

class FontFreeType : public Font {
public:
    // Pixels of distance field around each glyph, on every side.
    static constexpr int DistanceMapSpread = 3;

    // Not autoreleased: the reference goes to the autorelease pool when the font makes its atlas.
    // Null when the file cannot be read or holds no usable face.
    static FontFreeType* create(const std::string& fontFile, float fontSize, GlyphSet glyphSet,
                                const char* customGlyphs, bool distanceField, float outlineSize);
    // Closes the FreeType library and forgets every cached font file; fonts made afterwards start
    // it again. Fonts still alive lose their face: they render nothing more.
    static void releaseLibrary();

    ~FontFreeType() override;

    FontAtlas* createFontAtlas() override;
    std::unique_ptr<int[]> getKerningArray(const std::u32string& text, int& outCount) const override;
    // In pixels.
    int getFontMaxHeight() const override { return _lineHeight; }

    // Kerning between two characters in pixels; 0 when either has no glyph or on any failure.
    int getKerningForPair(char32_t first, char32_t second) const;
    // Pixels from the line top to the baseline.
    int getAscender() const;

    bool isDistanceFieldEnabled() const { return _distanceFieldEnabled; }
    // Pixels (the requested points times the content scale factor); 0 without an outline.
    float getOutlineSize() const { return _outlineSize; }
    // The encoding of the selected charmap: Unicode, or the face's first other one.
    FT_Encoding getEncoding() const { return _encoding; }
    const std::string& getFontName() const { return _fontName; }

    // The glyph of a character code of the face's charmap: 8-bit coverage rows of exactly outWidth
    // bytes (two bytes a pixel, outline then glyph, for outlined fonts), owned by the font and valid
    // until the next glyph is asked for. outRect is the glyph box in pixels relative to the pen and
    // the baseline (y down). Null with a zero rect and advance when the charmap lacks the code, the
    // glyph cannot be loaded or it is larger than an atlas page; null with the advance when the
    // glyph has no pixels (a space).
    const unsigned char* getGlyphBitmap(std::uint32_t code, long& outWidth, long& outHeight, Rect& outRect,
                                        int& outXAdvance);
    // Copies a glyph from getGlyphBitmap into a page buffer with its top-left at (x, y): as a
    // distance field of (width + 6) x (height + 6) bytes for distance-field fonts, as two-byte
    // pixels for outlined fonts. Pages are FontAtlas::CacheTextureWidth pixels wide and high; a
    // glyph that would not fit is not written, and false is returned.
    bool renderGlyphAt(unsigned char* page, int x, int y, const unsigned char* bitmap, long width, long height) const;

    // Signed distance field of a width x height coverage bitmap: (width + 6) x (height + 6) bytes,
    // the glyph offset by 3 pixels, 128 on the edge, 16 steps a pixel (inside up, outside down).
    // Empty for an empty bitmap or one too large to measure.
    static std::vector<unsigned char> makeDistanceField(const unsigned char* bitmap, long width, long height);

private:
    FontFreeType(bool distanceField, float outlineSize);
    bool loadFace(const std::string& fontFile, float fontSize);
    // Closes the face and the stroker.
    void dropLibraryObjects();
    // Packs a rendered bitmap into _glyphImage as rows of 8-bit coverage; false when it is larger
    // than a page or in a form that cannot be read.
    bool packBitmap(const FT_Bitmap& bitmap);
    // The stroked border of a character as 8-bit coverage, with its grid-fitted box (26.6).
    std::vector<unsigned char> getOutlineBitmap(std::uint32_t code, FT_BBox& outBox) const;
    std::u32string glyphCollection() const;

    FT_Face _face = nullptr;
    FT_Stroker _stroker = nullptr;
    // The font holds one reference to its file's bytes in the font-data cache.
    bool _countsFontData = false;

    FT_Encoding _encoding = FT_ENCODING_UNICODE;
    std::string _fontName;
    bool _distanceFieldEnabled = false;
    float _outlineSize = 0.0f;
    int _lineHeight = 0;
    FontAtlas* _fontAtlas = nullptr;  // made by this font; it holds the font, not the other way round
    GlyphSet _usedGlyphs = GlyphSet::ASCII_AND_LATIN1;
    std::string _customGlyphs;
    std::vector<unsigned char> _glyphImage;
};

}  // namespace dk
