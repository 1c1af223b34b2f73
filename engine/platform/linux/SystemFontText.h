#pragma once
// One text set in an installed font: the font found through fontconfig (by family or PostScript
// name, else the default sans-serif face), glyphs from FreeType, lines broken at spaces (or inside a
// word that is wider than the line), drawn into a premultiplied RGBA bitmap.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math/Color.h"
#include "engine/core/math/Size.h"

namespace dk {

class SystemFontText {
public:
    SystemFontText() = default;
    ~SystemFontText();
    SystemFontText(const SystemFontText&) = delete;
    SystemFontText& operator=(const SystemFontText&) = delete;

    // False when no font can be opened or the text is not valid UTF-8.
    bool init(const std::string& fontName, const std::string& utf8);

    // Whole-pixel size of the text at `points`, lines wrapped at maxWidth (0 or less: unlimited).
    Size measure(int points, float maxWidth);

    // Draws the text at `points` into the rectangle (x, y, w, h) of the bitmap (rows top first),
    // lines wrapped at w and placed left (0), centred (1) or right (2) within it; nothing lands
    // outside the rectangle. With strokeWidth > 0 the outline of that width is drawn instead.
    void draw(std::uint8_t* rgba, int width, int height, float x, float y, float w, float h, int points, int align,
              const Color4F& color, float strokeWidth);

    // The family of the face in use (the fallback's when the name matched nothing).
    const std::string& familyName() const { return _family; }

    // The file and face index fontconfig gives for the name; false when nothing can be found.
    static bool findFontFile(const std::string& name, std::string* file, int* index);

private:
    struct Line {
        std::size_t begin;
        std::size_t end;
        long width;  // 26.6 fixed point
    };

    bool setSize(int points);
    // Advance of glyph i including its kerning against the glyph before it (26.6).
    long advance(std::size_t i) const;
    long widthOf(std::size_t begin, std::size_t end) const;
    std::vector<Line> layout(float maxWidth) const;

    void* _face = nullptr;  // FT_Face
    std::string _family;
    std::u32string _text;
    std::vector<unsigned> _glyphs;
    std::vector<long> _advances;  // own advance of each glyph (26.6)
    std::vector<long> _kernings;  // kerning against the glyph before (26.6)
    int _points = -1;
    long _lineHeight = 0;
    long _ascender = 0;
};

}  // namespace dk
