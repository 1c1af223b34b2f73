/*
 * Sets one UTF-8 string in an installed font and paints it into an RGBA buffer. init resolves the
 * font name through fontconfig (family first, then PostScript name, cached per name, else the
 * default sans-serif face), opens it with FreeType and turns every code point into a glyph index.
 * setSize fills per-glyph advances and kernings in 26.6 fixed point for one size, and skips the
 * work when the size is unchanged. layout, measure and draw all read those arrays, so measure and
 * draw call setSize before laying out. The FreeType library and the fontconfig setup are
 * process-wide statics shared by every instance.
 */
#include "engine/platform/linux/SystemFontText.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <strings.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "engine/core/base/StringUtils.h"

namespace dk {

namespace {

// A failed FT_Init_FreeType leaves the handle null for good; it is not retried, and every caller
// treats null as failure.
FT_Library library() {
    // Main thread only, like all system-font drawing; kept for the life of the process.
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        // Null is set again on failure so no partly written handle is kept.
        if (FT_Init_FreeType(&l) != 0) l = nullptr;
        return l;
    }();
    return lib;
}

// Fontconfig starts once; its own allocations are given back when the process ends.
bool fontconfigReady() {
    static const bool ready = [] {
        // A failed FcInit is remembered as well, and FcFini is only registered after a successful
        // one.
        if (!FcInit()) return false;
        std::atexit(FcFini);
        return true;
    }();
    return ready;
}

// Case-insensitive comparison; a null string from fontconfig never matches.
bool sameName(const FcChar8* a, const std::string& b) {
    return a && strcasecmp(reinterpret_cast<const char*>(a), b.c_str()) == 0;
}

// Fontconfig never says a name is missing: it substitutes silently. So the match only counts when
// the face it chose really carries the name asked for.
bool matchByProperty(const char* property, const std::string& name, std::string* file, int* index) {
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return false;
    // An empty name asks for sans-serif under the given property, which yields the desktop's
    // default face.
    FcPatternAddString(pattern, property, reinterpret_cast<const FcChar8*>(name.empty() ? "sans-serif" : name.c_str()));
    // Both substitution passes run before FcFontMatch so the pattern carries the configured
    // defaults it is matched with.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    // The query pattern is freed at once; the match is a separate object, freed at the end.
    FcPatternDestroy(pattern);
    if (!match) return false;

    // The default face is taken as it comes.
    bool found = name.empty();
    FcChar8* value = nullptr;
    // A face can list several values for the property, such as one family name per language, so
    // each is tried until one equals the name.
    for (int i = 0; !found && FcPatternGetString(match, property, i, &value) == FcResultMatch; ++i)
        found = sameName(value, name);
    FcChar8* path = nullptr;
    // A face without a file path cannot be opened, so the match is rejected even when the name
    // agreed.
    if (found && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path) {
        *file = reinterpret_cast<const char*>(path);
        int faceIndex = 0;
        // A missing index means the first face in the file.
        if (FcPatternGetInteger(match, FC_INDEX, 0, &faceIndex) != FcResultMatch) faceIndex = 0;
        *index = faceIndex;
    } else {
        found = false;
    }
    FcPatternDestroy(match);
    return found;
}

}  // namespace

// Results are cached per exact name string, failures included, so a name that finds nothing is not
// searched again. Keys are case-sensitive, so "Sans" and "sans" are two entries with the same
// answer. The static cache is shared by all instances and has no lock.
bool SystemFontText::findFontFile(const std::string& name, std::string* file, int* index) {
    struct Found {
        bool ok;
        std::string file;
        int index;
    };
    static std::map<std::string, Found> cache;
    auto it = cache.find(name);
    if (it == cache.end()) {
        Found f{false, {}, 0};
        // Without fontconfig the failure is cached too; fontconfigReady never changes its answer
        // anyway.
        if (fontconfigReady()) {
            // An empty name never matches here; init asks for the default face itself.
            f.ok = !name.empty() &&
                (matchByProperty(FC_FAMILY, name, &f.file, &f.index) ||
                 matchByProperty(FC_POSTSCRIPT_NAME, name, &f.file, &f.index));
        }
        it = cache.emplace(name, f).first;
    }
    // On failure the outputs are left untouched.
    if (!it->second.ok) return false;
    *file = it->second.file;
    *index = it->second.index;
    return true;
}

// Only the face is released; the shared FreeType library lives on.
SystemFontText::~SystemFontText() {
    if (_face) FT_Done_Face(static_cast<FT_Face>(_face));
}

bool SystemFontText::init(const std::string& fontName, const std::string& utf8) {
    // Invalid UTF-8 fails before any font work, leaving the object without a face.
    if (!StringUtils::utf8ToUtf32(utf8, _text)) return false;
    FT_Library lib = library();
    if (!lib) return false;

    std::string file;
    int index = 0;
    // The fallback is the desktop's default sans-serif face, whatever it is called.
    const bool found = findFontFile(fontName, &file, &index) ||
        (fontconfigReady() && matchByProperty(FC_FAMILY, std::string(), &file, &index));
    if (!found) return false;

    FT_Face face = nullptr;
    // On failure _face stays null, and measure and draw then do nothing.
    if (FT_New_Face(lib, file.c_str(), index, &face) != 0) return false;
    _face = face;
    // family_name may be null in FreeType, hence the empty fallback.
    _family = face->family_name ? face->family_name : "";
    _glyphs.resize(_text.size());
    // Code points the face lacks get glyph index 0, the face's missing-glyph shape; newlines get
    // an index too but are skipped when sizing.
    for (std::size_t i = 0; i < _text.size(); ++i) _glyphs[i] = FT_Get_Char_Index(face, FT_ULong(_text[i]));
    return true;
}

bool SystemFontText::setSize(int points) {
    auto* face = static_cast<FT_Face>(_face);
    if (!face) return false;
    // _points starts at -1, so the first call always computes.
    if (points == _points) return true;
    // Points are bitmap pixels here (72 dpi); FreeType takes at least one.
    const FT_F26Dot6 size = FT_F26Dot6(std::max(points, 1)) * 64;
    // Example: 12 points gives 768 in 26.6, a 12-pixel em at 72 dpi. A value of 0 or less is sized
    // as 1 pixel, while _points still records the value asked for.
    if (FT_Set_Char_Size(face, 0, size, 72, 72) != 0) return false;
    _points = points;
    // Line height and ascender are kept in 26.6 pixels; measure and draw round the height up.
    _lineHeight = face->size->metrics.height;
    _ascender = face->size->metrics.ascender;
    // Reset to zero so newlines and glyphs that fail to load add no width.
    _advances.assign(_text.size(), 0);
    _kernings.assign(_text.size(), 0);
    const bool kerning = FT_HAS_KERNING(face);
    for (std::size_t i = 0; i < _text.size(); ++i) {
        if (_text[i] == U'\n') continue;
        if (FT_Load_Glyph(face, _glyphs[i], FT_LOAD_DEFAULT) == 0) _advances[i] = face->glyph->advance.x;
        // Kerning belongs to the second glyph of a pair; the first glyph and any glyph after a
        // newline get none.
        if (kerning && i > 0 && _text[i - 1] != U'\n') {
            FT_Vector k{0, 0};
            if (FT_Get_Kerning(face, _glyphs[i - 1], _glyphs[i], FT_KERNING_DEFAULT, &k) == 0) _kernings[i] = k.x;
        }
    }
    return true;
}

// i must be below the text length; there is no range check.
long SystemFontText::advance(std::size_t i) const { return _advances[i] + _kernings[i]; }

// 26.6 width of glyphs [begin, end). The first glyph's kerning is left out because its left
// neighbour is on an earlier line.
long SystemFontText::widthOf(std::size_t begin, std::size_t end) const {
    // Trailing blanks hang past the line's end and do not count.
    while (end > begin && (_text[end - 1] == U' ' || _text[end - 1] == U'\t')) --end;
    long w = 0;
    for (std::size_t i = begin; i < end; ++i) w += i == begin ? _advances[i] : advance(i);
    // Negative kerning can pull the sum below zero; an empty range gives 0.
    return std::max(w, 0L);
}

// Returns the lines as index ranges into _text. Each newline ends a paragraph and belongs to no
// line, so empty text gives one empty line, and a text ending in a newline ends with an empty
// line.
std::vector<SystemFontText::Line> SystemFontText::layout(float maxWidth) const {
    const bool limited = maxWidth > 0 && std::isfinite(maxWidth);
    // Limit in 26.6 units, rounded down: 100.5 pixels gives 6432.
    const long limit = limited ? long(std::floor(double(maxWidth) * 64.0)) : 0;
    std::vector<Line> lines;
    std::size_t paragraph = 0;
    while (true) {
        std::size_t end = paragraph;
        while (end < _text.size() && _text[end] != U'\n') ++end;

        std::size_t lineStart = paragraph;
        std::size_t lastBreak = paragraph;  // index just after the last blank seen on this line
        long width = 0;
        for (std::size_t i = paragraph; i < end; ++i) {
            const bool blank = _text[i] == U' ' || _text[i] == U'\t';
            width += advance(i);
            // Blanks never start a break; they may run past the limit and are later dropped as
            // trailing by widthOf.
            if (blank) {
                lastBreak = i + 1;
                continue;
            }
            // i == lineStart keeps at least one glyph per line, so a glyph wider than the limit
            // still moves the loop forward.
            if (!limited || width <= limit || i == lineStart) continue;
            // The line is full: break after the last blank, or before this glyph inside a long word.
            const std::size_t breakAt = lastBreak > lineStart ? lastBreak : i;
            // breakAt sits just past the blank, so the blank ends the line it follows and widthOf
            // drops it.
            lines.push_back({lineStart, breakAt, widthOf(lineStart, breakAt)});
            lineStart = breakAt;
            lastBreak = lineStart;
            // The glyphs from the break up to i move to the new line, so its running width is
            // measured again. Example with a 10-pixel limit and 4-pixel glyphs in "ab cd": at c
            // the width reaches 16, the line [0,3) closes at width 8, and the new line starts at 4
            // pixels.
            width = widthOf(lineStart, i + 1);
        }
        // The paragraph's last line, possibly empty.
        lines.push_back({lineStart, end, widthOf(lineStart, end)});
        if (end >= _text.size()) break;
        // Skips the newline itself.
        paragraph = end + 1;
    }
    return lines;
}

Size SystemFontText::measure(int points, float maxWidth) {
    // No face or a failed size gives a zero size.
    if (!setSize(points)) return Size::ZERO;
    const std::vector<Line> lines = layout(maxWidth);
    long widest = 0;
    for (const Line& line : lines) widest = std::max(widest, line.width);
    // Rounded up to whole pixels, as draw spaces its lines: a height of 1100 in 26.6 becomes 18
    // pixels.
    const long lineHeight = (_lineHeight + 63) / 64;
    return Size(float((widest + 63) / 64), float(lineHeight * long(lines.size())));
}

// The buffer must hold width * height pixels of four bytes. Colour channels are read as 0 to 1 and
// premultiplied while blending.
void SystemFontText::draw(std::uint8_t* rgba, int width, int height, float x, float y, float w, float h, int points,
                          int align, const Color4F& color, float strokeWidth) {
    auto* face = static_cast<FT_Face>(_face);
    if (!rgba || !face || !setSize(points)) return;

    // The drawing rectangle clips, as a transparency layer over it would.
    const int clipX0 = std::max(0, int(std::floor(x)));
    const int clipY0 = std::max(0, int(std::floor(y)));
    const int clipX1 = std::min(width, int(std::ceil(x + w)));
    const int clipY1 = std::min(height, int(std::ceil(y + h)));
    // Returns before the stroker exists, so nothing needs releasing.
    if (clipX0 >= clipX1 || clipY0 >= clipY1) return;

    FT_Stroker stroker = nullptr;
    if (strokeWidth > 0) {
        // If the stroker cannot be made, nothing is drawn. The radius passed below is half the
        // width in 26.6 units: strokeWidth 2 gives 64, one pixel on each side of the edge.
        if (FT_Stroker_New(library(), &stroker) != 0) return;
        // The outline is centred on the glyph's edge, as wide as asked.
        FT_Stroker_Set(stroker, FT_Fixed(strokeWidth * 32.0f), FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
    }

    // Source-over blending into premultiplied pixels: each channel becomes src * a + dst * (1 -
    // a), with 1 as the source for alpha. Coverage 128 at colour alpha 1 gives an a of about 0.5.
    auto blend = [&](int px, int py, int coverage) {
        if (coverage <= 0 || px < clipX0 || px >= clipX1 || py < clipY0 || py >= clipY1) return;
        std::uint8_t* d = rgba + (std::size_t(py) * std::size_t(width) + std::size_t(px)) * 4;
        const float a = color.a * float(coverage) / 255.0f;
        const float keep = 1.0f - a;
        auto mix = [&](int c, float src) {
            const float v = src * a * 255.0f + float(d[c]) * keep;
            // Clamped before rounding so colours outside 0 to 1 cannot wrap the byte.
            d[c] = std::uint8_t(std::lround(std::clamp(v, 0.0f, 255.0f)));
        };
        mix(0, color.r);
        mix(1, color.g);
        mix(2, color.b);
        mix(3, 1.0f);
    };

    // Wrapped at the rectangle's width; a w of 0 or less puts every paragraph on one line.
    const std::vector<Line> lines = layout(w);
    // Same rounded line height as measure, so lines land where measure counted them.
    const double lineHeight = double((_lineHeight + 63) / 64);
    const double ascender = double(_ascender) / 64.0;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const Line& line = lines[n];
        double pen = x;
        const double lineWidth = double(line.width) / 64.0;
        // Any align other than 1 or 2 is left. When centred or right-aligned, a line wider than w
        // starts left of x; the clip still holds.
        if (align == 1)
            pen += (double(w) - lineWidth) / 2.0;
        else if (align == 2)
            pen += double(w) - lineWidth;
        // Baseline of line n: the top of that line plus the ascender, kept fractional until each
        // glyph is rounded.
        const double baseline = double(y) + double(n) * lineHeight + ascender;

        for (std::size_t i = line.begin; i < line.end; ++i) {
            // The first glyph's kerning is skipped, as widthOf skips it.
            if (i > line.begin) pen += double(_kernings[i]) / 64.0;
            const double glyphX = pen;
            // FT_LOAD_NO_BITMAP makes FreeType load the outline rather than an embedded bitmap,
            // and the stroker needs an outline.
            if (FT_Load_Glyph(face, _glyphs[i], FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) == 0) {
                FT_Glyph glyph = nullptr;
                // The copy is owned here and released below, whatever happens to it.
                if (FT_Get_Glyph(face->glyph, &glyph) == 0) {
                    bool ok = true;
                    if (stroker)
                        ok = glyph->format == FT_GLYPH_FORMAT_OUTLINE && FT_Glyph_Stroke(&glyph, stroker, 1) == 0;
                    // With destroy set, the glyph is replaced by its bitmap, which FT_Done_Glyph
                    // then frees.
                    if (ok && FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0) {
                        auto* bitmap = reinterpret_cast<FT_BitmapGlyph>(glyph);
                        const int left = int(std::lround(glyphX)) + bitmap->left;
                        // bitmap->top counts upward from the baseline while rows go down, hence
                        // the subtraction.
                        const int top = int(std::lround(baseline)) - bitmap->top;
                        const FT_Bitmap& b = bitmap->bitmap;
                        for (unsigned row = 0; row < b.rows; ++row) {
                            // Rows step by pitch, which can exceed the width because of padding.
                            const unsigned char* src = b.buffer + std::ptrdiff_t(row) * b.pitch;
                            for (unsigned col = 0; col < b.width; ++col)
                                blend(left + int(col), top + int(row), src[col]);
                        }
                    }
                    FT_Done_Glyph(glyph);
                }
            }
            // The pen advances even when the glyph failed to load, so later glyphs keep their
            // places.
            pen += double(_advances[i]) / 64.0;
        }
    }
    if (stroker) FT_Stroker_Done(stroker);
}

}  // namespace dk
