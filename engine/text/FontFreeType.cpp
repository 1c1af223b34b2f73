/*
 * Wraps one FreeType face per font object and turns characters into glyph images for the one atlas
 * that font makes. loadFace takes the file's bytes from a per-file counted cache, opens a memory
 * face on them, picks a charmap and sets the size. The destructor and releaseLibrary close faces
 * before the bytes can go. getGlyphBitmap loads a glyph into the font's scratch buffer, optionally
 * blending in a stroked border. renderGlyphAt then copies that buffer into a page, as a distance
 * field when enabled.
 */
#include "engine/text/FontFreeType.h"

#include FT_BITMAP_H
#include FT_GLYPH_H
#include FT_OUTLINE_H

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/Director.h"
#include "engine/core/base/Data.h"
#include "engine/core/base/StringUtils.h"
#include "engine/core/files/FileUtils.h"
#include "engine/text/DistanceTransform.h"
#include "engine/text/FontAtlas.h"

namespace dk {

namespace {

// Pages are square, so this one side bounds every width and height check below.
constexpr long kPageSide = FontAtlas::CacheTextureWidth;
static_assert(FontAtlas::CacheTextureWidth == FontAtlas::CacheTextureHeight);

// The bytes of one font file and the number of font objects whose face reads them.
struct FontData {
    Data bytes;
    // Raised by each loadFace of the file and lowered by each destructor; the entry and its bytes
    // go when it reaches zero.
    int references = 0;
};

FT_Library s_library = nullptr;
// Lets initLibrary call FT_Init_FreeType only once, and tells releaseLibrary whether there is
// anything to close.
bool s_libraryInitialized = false;

// Every font object alive, so that closing the library can take their faces and strokers first.
std::unordered_set<FontFreeType*>& liveFonts() {
    // Kept so releaseLibrary can close each live font's face and stroker before the library they
    // came from.
    static std::unordered_set<FontFreeType*> fonts;
    return fonts;
}

std::unordered_map<std::string, FontData>& fontDataCache() {
    static std::unordered_map<std::string, FontData> cache;
    return cache;
}

bool initLibrary() {
    if (s_libraryInitialized) return true;
    // On failure the handle is reset and the flag stays false, so the next call tries again.
    if (FT_Init_FreeType(&s_library) != 0) {
        s_library = nullptr;
        return false;
    }
    s_libraryInitialized = true;
    return true;
}

float contentScaleFactor() {
    Director* director = Director::getInstance();
    // Without a Director the scale is 1, so sizes and outline widths are used as given.
    return director ? director->getContentScaleFactor() : 1.0f;
}

// Start of row `row` (counted from the top) of a FreeType bitmap, whichever way its rows flow.
const unsigned char* bitmapRow(const FT_Bitmap& bitmap, unsigned row) {
    const long pitch = bitmap.pitch;
    // Positive pitch means the rows are stored top-down.
    if (pitch >= 0) return bitmap.buffer + long(row) * pitch;
    // Negative pitch means the rows are stored bottom-up: top row 0 of a 10-row bitmap is read
    // from stored row 9, at offset 9 * |pitch|.
    return bitmap.buffer + long(bitmap.rows - 1 - row) * -pitch;
}

// Copies 8-bit rows of `levels` grey levels, rescaled to 0..255.
void copyGreyRows(const FT_Bitmap& bitmap, unsigned char* out) {
    const int levels = bitmap.num_grays;
    for (unsigned y = 0; y < bitmap.rows; ++y) {
        const unsigned char* row = bitmapRow(bitmap, y);
        unsigned char* dst = out + std::size_t(y) * bitmap.width;
        // Example with 4 levels: 0, 1, 2 and 3 become 0, 85, 170 and 255. With 256 levels the
        // values already span 0..255, and with fewer than 2 there is nothing to divide by, so both
        // are copied as they are.
        if (levels == 256 || levels < 2) {
            std::memcpy(dst, row, bitmap.width);
        } else {
            for (unsigned x = 0; x < bitmap.width; ++x)
                dst[x] = static_cast<unsigned char>(std::min(255, row[x] * 255 / (levels - 1)));
        }
    }
}

}  // namespace

FontFreeType* FontFreeType::create(const std::string& fontFile, float fontSize, GlyphSet glyphSet,
                                   const char* customGlyphs, bool distanceField, float outlineSize) {
    // nothrow new: an allocation failure comes back as null, just like a font that fails to load.
    auto* font = new (std::nothrow) FontFreeType(distanceField, outlineSize);
    if (!font) return nullptr;
    font->_usedGlyphs = glyphSet;
    // CUSTOM with a null string leaves _customGlyphs empty, so glyphCollection then prepares
    // nothing.
    if (glyphSet == GlyphSet::CUSTOM && customGlyphs) font->_customGlyphs = customGlyphs;
    if (!font->loadFace(fontFile, fontSize)) {
        // delete runs the destructor, which takes the font out of the live set and gives back the
        // cache reference that loadFace took.
        delete font;
        return nullptr;
    }
    return font;
}

FontFreeType::FontFreeType(bool distanceField, float outlineSize) : _distanceFieldEnabled(distanceField) {
    // Inserted before anything can fail, so the destructor's erase always has a matching insert.
    liveFonts().insert(this);
    if (outlineSize > 0.0f) {
        // Scaled to pixels here so the stroker radius and the offsets in getGlyphBitmap agree.
        // Example: outline 2 at scale 2 gives 4 pixels, which is a stroker radius of 256 in 26.6
        // units.
        _outlineSize = outlineSize * contentScaleFactor();
        if (initLibrary() && FT_Stroker_New(s_library, &_stroker) == 0) {
            FT_Stroker_Set(_stroker, static_cast<FT_Fixed>(static_cast<int>(_outlineSize * 64.0f)),
                           FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
        } else {
            _stroker = nullptr;
        }
    }
}

FontFreeType::~FontFreeType() {
    liveFonts().erase(this);
    // The face and stroker close before the cached bytes can be freed, since a memory face reads
    // the file bytes in place.
    dropLibraryObjects();
    // False after releaseLibrary, which has already cleared the cache, so nothing is counted
    // twice.
    if (_countsFontData) {
        auto& cache = fontDataCache();
        auto it = cache.find(_fontName);
        if (it != cache.end() && --it->second.references <= 0) cache.erase(it);
    }
}

void FontFreeType::dropLibraryObjects() {
    if (_stroker) FT_Stroker_Done(_stroker);
    if (_face) FT_Done_Face(_face);
    _stroker = nullptr;
    _face = nullptr;
}

void FontFreeType::releaseLibrary() {
    if (!s_libraryInitialized) return;
    // Fonts still alive give up their face and stroker now, while the library can free them; the
    // file bytes their faces read go with the cache.
    for (FontFreeType* font : liveFonts()) {
        font->dropLibraryObjects();
        font->_countsFontData = false;
    }
    // Only reached after every live face and stroker made from this library has been closed.
    FT_Done_FreeType(s_library);
    s_library = nullptr;
    fontDataCache().clear();
    s_libraryInitialized = false;
}

bool FontFreeType::loadFace(const std::string& fontFile, float fontSize) {
    // The cache reference is taken before the bytes are known to be usable. _countsFontData is set
    // either way, so the destructor gives the reference back even when a later step fails.
    _fontName = fontFile;

    auto& cache = fontDataCache();
    auto it = cache.find(fontFile);
    if (it != cache.end()) {
        ++it->second.references;
    } else {
        it = cache.emplace(fontFile, FontData{}).first;
        it->second.references = 1;
        // Bytes are read once per file; later fonts of the same file, at any size or style, reuse
        // them.
        if (FileUtils* files = FileUtils::getInstance()) it->second.bytes = files->getDataFromFile(fontFile);
    }
    _countsFontData = true;
    const Data& bytes = it->second.bytes;
    if (bytes.isNull()) return false;

    if (!initLibrary()) return false;

    FT_Face face = nullptr;
    // The face reads the cached bytes without copying them, which is why the cache entry must live
    // as long as the face.
    if (FT_New_Memory_Face(s_library, bytes.getBytes(), static_cast<FT_Long>(bytes.getSize()), 0, &face) != 0)
        return false;
    // Kept from here on, so the destructor closes it whichever later step fails.
    _face = face;

    // A face without a Unicode charmap falls back to its first charmap that has an encoding.
    // _encoding records which one was chosen, and so which codes getGlyphBitmap expects.
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
        int found = -1;
        for (int i = 0; i < face->num_charmaps; ++i) {
            if (face->charmaps[i] && face->charmaps[i]->encoding != FT_ENCODING_NONE) {
                found = i;
                break;
            }
        }
        if (found < 0) return false;
        _encoding = face->charmaps[found]->encoding;
        if (FT_Select_Charmap(face, _encoding) != 0) return false;
    }

    // 26.6 fixed point at 72 dpi, where a point is a pixel. Example: size 12 at scale 2 gives
    // 1536, i.e. 24 pixels. A negative, NaN or too large value fails the check on the next line.
    const double scaled = double(fontSize) * 64.0 * double(contentScaleFactor());
    if (!(scaled >= 0.0 && scaled <= double(INT_MAX))) return false;
    const FT_F26Dot6 size = static_cast<int>(scaled);
    if (FT_Set_Char_Size(face, size, size, 72, 72) != 0) return false;

    // The descender is negative, so the difference is the full line height, and >> 6 drops the
    // 26.6 fraction. Example: ascender 1152 and descender -320 give 1472, i.e. 23 pixels.
    _lineHeight = static_cast<int>((face->size->metrics.ascender - face->size->metrics.descender) >> 6);
    return true;
}

FontAtlas* FontFreeType::createFontAtlas() {
    // A second call returns the same atlas and does not autorelease again.
    if (_fontAtlas) return _fontAtlas;
    _fontAtlas = new (std::nothrow) FontAtlas(*this);
    if (!_fontAtlas) return nullptr;
    // Preset glyph sets are handed to the atlas at once; ON_DEMAND skips this step.
    if (_usedGlyphs != GlyphSet::ON_DEMAND) _fontAtlas->prepareLetterDefinitions(glyphCollection());
    // The atlas holds the font from now on.
    autorelease();
    return _fontAtlas;
}

std::u32string FontFreeType::glyphCollection() const {
    std::u32string glyphs;
    switch (_usedGlyphs) {
        case GlyphSet::PRINTABLE_ASCII:
            // The space first, then 0x21..0x7E: 95 characters in all.
            glyphs.push_back(U' ');
            for (char32_t c = 0x21; c <= 0x7E; ++c) glyphs.push_back(c);
            break;
        case GlyphSet::ASCII_AND_LATIN1:
            glyphs.push_back(U' ');
            for (char32_t c = 0x21; c <= 0x7E; ++c) glyphs.push_back(c);
            // 94 more Latin-1 characters, for 189 in all.
            for (char32_t c = 0xA1; c <= 0xFE; ++c) glyphs.push_back(c);
            break;
        case GlyphSet::CUSTOM:
            StringUtils::utf8ToUtf32(_customGlyphs, glyphs);  // invalid UTF-8 prepares nothing
            break;
        case GlyphSet::ON_DEMAND:
            break;
    }
    return glyphs;
}

std::unique_ptr<int[]> FontFreeType::getKerningArray(const std::u32string& text, int& outCount) const {
    FT_Face face = _face;
    if (!face) return nullptr;
    outCount = static_cast<int>(text.size());
    if (outCount == 0) return nullptr;
    // Value-initialised, so entry 0 and every entry for a face without kerning stay 0. Entry k
    // holds the kerning between characters k-1 and k.
    std::unique_ptr<int[]> kernings(new (std::nothrow) int[text.size()]());
    if (!kernings) return nullptr;
    if (FT_HAS_KERNING(face) && text.size() >= 2) {
        for (std::size_t k = 1; k < text.size(); ++k) kernings[k] = getKerningForPair(text[k - 1], text[k]);
    }
    return kernings;
}

int FontFreeType::getKerningForPair(char32_t first, char32_t second) const {
    FT_Face face = _face;
    if (!face) return 0;
    const FT_UInt left = FT_Get_Char_Index(face, first);
    const FT_UInt right = FT_Get_Char_Index(face, second);
    // A character the charmap lacks has glyph index 0 and gets no kerning.
    if (left == 0 || right == 0) return 0;
    FT_Vector kerning{};
    if (FT_Get_Kerning(face, left, right, FT_KERNING_DEFAULT, &kerning) != 0) return 0;
    // >> 6 keeps the whole pixels of the 26.6 kerning.
    return static_cast<int>(kerning.x >> 6);
}

int FontFreeType::getAscender() const {
    FT_Face face = _face;
    if (!face || !face->size) return 0;
    return static_cast<int>(face->size->metrics.ascender >> 6);
}

bool FontFreeType::packBitmap(const FT_Bitmap& bitmap) {
    _glyphImage.clear();
    // An empty bitmap, such as a space, counts as success: the buffer stays empty and the caller
    // still gets metrics.
    if (bitmap.width == 0 || bitmap.rows == 0) return true;
    // Nothing larger than a page can be placed; refusing it here also keeps malformed faces from
    // making us copy (or stroke, or measure) enormous images.
    if (long(bitmap.width) > kPageSide || long(bitmap.rows) > kPageSide || !bitmap.buffer) return false;
    // Rows are packed exactly width bytes apart, dropping any pitch padding FreeType used.
    _glyphImage.assign(std::size_t(bitmap.width) * bitmap.rows, 0);

    switch (bitmap.pixel_mode) {
        case FT_PIXEL_MODE_GRAY:
            copyGreyRows(bitmap, _glyphImage.data());
            return true;
        case FT_PIXEL_MODE_MONO:
            // Embedded one-bit strikes: rows of packed bits, most significant first.
            for (unsigned y = 0; y < bitmap.rows; ++y) {
                const unsigned char* row = bitmapRow(bitmap, y);
                for (unsigned x = 0; x < bitmap.width; ++x)
                    _glyphImage[std::size_t(y) * bitmap.width + x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
            }
            return true;
        default: {
            // Two- and four-bit strikes and the rest: let FreeType turn them into 8-bit rows.
            FT_Bitmap converted;
            FT_Bitmap_Init(&converted);
            // The conversion is accepted only if it yields 8-bit grey of the same size, because
            // copyGreyRows writes exactly width x rows bytes into _glyphImage.
            const bool ok = FT_Bitmap_Convert(s_library, &bitmap, &converted, 1) == 0 &&
                converted.pixel_mode == FT_PIXEL_MODE_GRAY && converted.width == bitmap.width &&
                converted.rows == bitmap.rows && converted.buffer;
            if (ok) copyGreyRows(converted, _glyphImage.data());
            FT_Bitmap_Done(s_library, &converted);
            if (!ok) _glyphImage.clear();
            return ok;
        }
    }
}

const unsigned char* FontFreeType::getGlyphBitmap(std::uint32_t code, long& outWidth, long& outHeight, Rect& outRect,
                                                  int& outXAdvance) {
    // Every failure path clears the scratch image and zeroes all outputs, so callers see one
    // consistent invalid state.
    auto invalid = [&]() -> const unsigned char* {
        _glyphImage.clear();
        outRect = Rect();
        outWidth = 0;
        outHeight = 0;
        outXAdvance = 0;
        return nullptr;
    };
    FT_Face face = _face;
    if (!face) return invalid();
    // A character the charmap does not hold counts as a glyph that cannot be loaded, rather than
    // showing the face's .notdef in its place.
    if (FT_Get_Char_Index(face, code) == 0) return invalid();
    FT_Int32 flags = FT_LOAD_RENDER | FT_LOAD_NO_AUTOHINT;
    // Distance fields are built from unhinted shapes, so the field measures the outline's own edge
    // rather than a grid-snapped one.
    if (_distanceFieldEnabled) flags |= FT_LOAD_NO_HINTING;
    if (FT_Load_Char(face, code, flags) != 0) return invalid();

    const FT_Glyph_Metrics& metrics = face->glyph->metrics;
    // Metrics are in 26.6, and >> 6 keeps whole pixels. origin.y is the negated top bearing, which
    // turns FreeType's y-up top into a y-down offset from the baseline.
    outRect.origin.x = float(metrics.horiBearingX >> 6);
    outRect.origin.y = float(-(metrics.horiBearingY >> 6));
    outRect.size.width = float(metrics.width >> 6);
    outRect.size.height = float(metrics.height >> 6);
    outXAdvance = static_cast<int>(metrics.horiAdvance >> 6);

    if (!packBitmap(face->glyph->bitmap)) return invalid();
    outWidth = face->glyph->bitmap.width;
    outHeight = face->glyph->bitmap.rows;
    // No pixels: null is returned, but the size, rect and advance are kept so the pen still moves.
    if (_glyphImage.empty()) return nullptr;
    if (_outlineSize <= 0.0f) return _glyphImage.data();

    // Outlined: the stroked border goes into byte 0 and the glyph into byte 1 of each pixel, both
    // placed in the box that holds the two (pixels, y up).
    FT_BBox box{};
    const std::vector<unsigned char> outline = getOutlineBitmap(code, box);
    if (outline.empty()) return invalid();
    // The glyph box in y-up pixels: its top is at the bearing and its bottom lies its height below
    // that.
    const long glyphMinX = long(outRect.origin.x);
    const long glyphMaxX = glyphMinX + outWidth;
    const long glyphMaxY = -long(outRect.origin.y);
    const long glyphMinY = glyphMaxY - outHeight;
    const long outlineMinX = box.xMin >> 6;
    const long outlineMaxX = box.xMax >> 6;
    const long outlineMinY = box.yMin >> 6;
    const long outlineMaxY = box.yMax >> 6;
    const long outlineWidth = outlineMaxX - outlineMinX;
    const long outlineRows = outlineMaxY - outlineMinY;

    // The union of both boxes. Example: glyph x 1..11 and outline x -1..13 give blendMinX -1 and a
    // width of 14, so the glyph starts 2 columns in.
    const long blendMinX = std::min(glyphMinX, outlineMinX);
    const long blendMaxY = std::max(glyphMaxY, outlineMaxY);
    const long blendWidth = std::max(glyphMaxX, outlineMaxX) - blendMinX;
    const long blendHeight = blendMaxY - std::min(glyphMinY, outlineMinY);
    // Checked again for the union, since the stroked border can make it larger than either image
    // alone.
    if (blendWidth > kPageSide || blendHeight > kPageSide) return invalid();

    outRect.origin.x = float(blendMinX);
    // The union's top in outRect's y-down convention, shifted by the outline size.
    outRect.origin.y = float(-blendMaxY) + _outlineSize;
    outRect.size.width = float(blendWidth);
    outRect.size.height = float(blendHeight);
    outWidth = blendWidth;
    outHeight = blendHeight;
    if (blendWidth <= 0 || blendHeight <= 0) {
        _glyphImage.clear();
        return nullptr;
    }

    // Two bytes a pixel, both left at zero wherever neither image covers.
    std::vector<unsigned char> blended(std::size_t(blendWidth) * blendHeight * 2, 0);
    for (long y = 0; y < outlineRows; ++y) {
        for (long x = 0; x < outlineWidth; ++x) {
            // Outline row y lands blendMaxY - outlineMaxY rows below the union's top, because both
            // images are stored top row first.
            const long index = (outlineMinX - blendMinX + x) + (blendMaxY - outlineMaxY + y) * blendWidth;
            blended[std::size_t(index) * 2] = outline[std::size_t(x + y * outlineWidth)];
        }
    }
    const long glyphRows = glyphMaxY - glyphMinY;
    const long glyphWidth = glyphMaxX - glyphMinX;
    for (long y = 0; y < glyphRows; ++y) {
        for (long x = 0; x < glyphWidth; ++x) {
            // The same placement for the glyph, in the second byte of each pixel.
            const long index = (glyphMinX - blendMinX + x) + (blendMaxY - glyphMaxY + y) * blendWidth;
            blended[std::size_t(index) * 2 + 1] = _glyphImage[std::size_t(x + y * glyphWidth)];
        }
    }
    // The blended image replaces the scratch buffer, so the returned pointer still belongs to the
    // font.
    _glyphImage.swap(blended);
    return _glyphImage.data();
}

std::vector<unsigned char> FontFreeType::getOutlineBitmap(std::uint32_t code, FT_BBox& outBox) const {
    std::vector<unsigned char> pixels;
    FT_Face face = _face;
    if (!face || !_stroker) return pixels;
    // Reloaded as an outline without embedded bitmaps, because only outlines can be stroked; this
    // replaces the glyph in the face's slot.
    if (FT_Load_Char(face, code, FT_LOAD_NO_BITMAP) != 0) return pixels;
    if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return pixels;
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(face->glyph, &glyph) != 0) return pixels;

    // Outside border only; on success the stroked copy replaces the glyph.
    if (FT_Glyph_StrokeBorder(&glyph, _stroker, 0, 1) == 0 && glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Outline* outline = &reinterpret_cast<FT_OutlineGlyph>(glyph)->outline;
        // A grid-fitted box in 26.6, so the width and rows below come out as whole pixels.
        FT_Glyph_Get_CBox(glyph, FT_GLYPH_BBOX_GRIDFIT, &outBox);
        const long width = (outBox.xMax - outBox.xMin) >> 6;
        const long rows = (outBox.yMax - outBox.yMin) >> 6;
        if (width > 0 && rows > 0 && width <= kPageSide && rows <= kPageSide) {
            pixels.assign(std::size_t(width) * rows, 0);
            // Moves the border so that its box starts at (0, 0), where the target bitmap begins.
            FT_Outline_Translate(outline, -outBox.xMin, -outBox.yMin);
            FT_Bitmap target;
            FT_Bitmap_Init(&target);
            target.width = static_cast<unsigned>(width);
            target.rows = static_cast<unsigned>(rows);
            // A positive pitch of exactly width bytes: the rows run top-down and tightly packed,
            // the way getGlyphBitmap reads them.
            target.pitch = static_cast<int>(width);
            target.buffer = pixels.data();
            target.pixel_mode = FT_PIXEL_MODE_GRAY;
            target.num_grays = 256;
            FT_Raster_Params params{};
            params.source = outline;
            params.target = &target;
            params.flags = FT_RASTER_FLAG_AA;
            // A failed render returns an empty image, which getGlyphBitmap treats as invalid.
            if (FT_Outline_Render(s_library, outline, &params) != 0) pixels.clear();
        }
    }
    // Freed on every path once FT_Get_Glyph has succeeded, whether or not stroking worked.
    FT_Done_Glyph(glyph);
    return pixels;
}

bool FontFreeType::renderGlyphAt(unsigned char* page, int x, int y, const unsigned char* bitmap, long width,
                                 long height) const {
    // Negative positions and empty images are refused before any page offset is computed.
    if (!page || !bitmap || width <= 0 || height <= 0 || x < 0 || y < 0) return false;
    const long side = kPageSide;
    if (_distanceFieldEnabled) {
        // The field is larger than the glyph by the spread on each side: a 10 x 12 glyph fills 16
        // x 18 bytes.
        const long mapWidth = width + 2 * DistanceMapSpread;
        const long mapHeight = height + 2 * DistanceMapSpread;
        if (x + mapWidth > side || y + mapHeight > side) return false;
        const std::vector<unsigned char> map = makeDistanceField(bitmap, width, height);
        if (map.empty()) return false;
        for (long j = 0; j < mapHeight; ++j)
            std::memcpy(page + (y + j) * side + x, map.data() + j * mapWidth, std::size_t(mapWidth));
        return true;
    }
    if (x + width > side || y + height > side) return false;
    if (_outlineSize > 0.0f) {
        // Outlined pages hold two bytes a pixel, so offsets and row lengths double, and the page
        // must span 2 * side * side bytes.
        for (long j = 0; j < height; ++j)
            std::memcpy(page + 2 * (x + (y + j) * side), bitmap + 2 * j * width, std::size_t(2 * width));
        return true;
    }
    for (long j = 0; j < height; ++j) std::memcpy(page + (y + j) * side + x, bitmap + j * width, std::size_t(width));
    return true;
}

std::vector<unsigned char> FontFreeType::makeDistanceField(const unsigned char* bitmap, long width, long height) {
    std::vector<unsigned char> out;
    if (!bitmap || width <= 0 || height <= 0 || width > kPageSide || height > kPageSide) return out;
    // Padding of DistanceMapSpread on every side gives the field room to fall off outside the
    // glyph's own box.
    const int w = static_cast<int>(width) + 2 * DistanceMapSpread;
    const int h = static_cast<int>(height) + 2 * DistanceMapSpread;
    const std::size_t count = std::size_t(w) * h;

    std::vector<double> image(count, 0.0);
    for (long y = 0; y < height; ++y)
        for (long x = 0; x < width; ++x)
            image[std::size_t((y + DistanceMapSpread) * w + x + DistanceMapSpread)] = bitmap[y * width + x] / 255.0;

    std::vector<double> gx(count, 0.0);
    std::vector<double> gy(count, 0.0);
    std::vector<std::int16_t> distX(count);
    std::vector<std::int16_t> distY(count);
    std::vector<double> outside(count);
    std::vector<double> inside(count);

    // Distance of every pixel outside the glyph to its edge...
    edtaa::computeGradient(image.data(), w, h, gx.data(), gy.data());
    edtaa::distanceTransformAA(image.data(), gx.data(), gy.data(), w, h, distX.data(), distY.data(), outside.data());
    // ...and of every pixel inside, measured on the inverted image.
    for (double& v : image) v = 1.0 - v;
    // The gradients are cleared and recomputed for the inverted image rather than reused.
    std::fill(gx.begin(), gx.end(), 0.0);
    std::fill(gy.begin(), gy.end(), 0.0);
    edtaa::computeGradient(image.data(), w, h, gx.data(), gy.data());
    edtaa::distanceTransformAA(image.data(), gx.data(), gy.data(), w, h, distX.data(), distY.data(), inside.data());

    out.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double o = std::max(outside[i], 0.0);
        const double n = std::max(inside[i], 0.0);
        // 128 on the edge, 16 steps a pixel: 2 pixels outside gives 96 and 2 pixels inside gives
        // 160. Beyond 8 pixels either way the value clamps to 0 or 255.
        const double value = std::clamp(128.0 - 16.0 * (o - n), 0.0, 255.0);
        out[i] = static_cast<unsigned char>(value);
    }
    return out;
}

}  // namespace dk
