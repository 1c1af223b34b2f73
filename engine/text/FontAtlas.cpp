/*
 * Builds and keeps the glyph pages for one font. For a TrueType font the constructor sizes a CPU
 * copy of one page and creates page 0. prepareLetterDefinitions finds the characters not yet
 * defined and maps them to the font's glyph codes, directly for Unicode or through an iconv
 * conversion for GB2312. It renders each glyph into the copy row by row and uploads the touched
 * rows, with closePage moving on to a fresh page when one fills. Pages are retained by the atlas
 * and keyed by page number; releaseTextures drops them and the definitions, then sends two events
 * so labels let go of the atlas.
 */
#include "engine/text/FontAtlas.h"

#include <algorithm>
#include <new>

#include "engine/core/Director.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/core/math/Rect.h"
#include "engine/core/math/Size.h"
#include "engine/renderer/Texture2D.h"
#include "engine/text/Font.h"
#include "engine/text/FontFreeType.h"

namespace dk {

const char* const FontAtlas::CMD_PURGE_FONTATLAS = "__dk_PURGE_FONTATLAS";
const char* const FontAtlas::CMD_RESET_FONTATLAS = "__dk_RESET_FONTATLAS";

namespace {

// This is iconv_open's failure value; _iconv holds it until a conversion has been opened.
const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

iconv_t openWithIconv(const char* toCode, const char* fromCode) { return iconv_open(toCode, fromCode); }

// convertToGB2312 opens its conversion through this; tests swap it through setConverterOpener.
FontAtlas::ConverterOpener s_converterOpener = openWithIconv;

// Gives 1 when there is no director, so glyph positions are then left unscaled.
float contentScaleFactor() {
    Director* director = Director::getInstance();
    return director ? director->getContentScaleFactor() : 1.0f;
}

}  // namespace

void FontAtlas::setConverterOpener(ConverterOpener opener) { s_converterOpener = opener ? opener : openWithIconv; }

FontAtlas::FontAtlas(Font& font) : _font(&font) {
    _font->retain();
    _fontFreeType = dynamic_cast<FontFreeType*>(_font);
    if (!_fontFreeType) return;  // bitmap and char-map fonts bring their own texture and definitions

    _lineHeight = float(_font->getFontMaxHeight());
    _fontAscender = _fontFreeType->getAscender();
    // Distance-field glyphs get the map's spread on every side, so the total padding is twice the
    // spread.
    _letterPadding = _fontFreeType->isDistanceFieldEnabled() ? 2 * FontFreeType::DistanceMapSpread : 0;
    _letterEdgeExtend = 2;
    const float outlineSize = _fontFreeType->getOutlineSize();
    // An outline grows each glyph by its size on both sides, and outlined pages store two bytes a
    // pixel.
    if (outlineSize > 0.0f) {
        _lineHeight += 2.0f * outlineSize;
        _pixelFormat = PixelFormat::AI88;
    }
    // This is the page copy, e.g. 512 x 512 x 1 = 262,144 bytes for A8 or 524,288 for AI88, so it
    // must be sized after the pixel format is settled.
    _currentPageData.assign(std::size_t(CacheTextureWidth) * CacheTextureHeight * bytesPerPixel(), 0);

    auto* texture = new (std::nothrow) Texture2D();
    if (!texture) return;
    texture->initWithData(_currentPageData.data(), int64_t(_currentPageData.size()), _pixelFormat, CacheTextureWidth,
                          CacheTextureHeight, Size(float(CacheTextureWidth), float(CacheTextureHeight)));
    addTexture(texture, 0);
    // addTexture took its own reference, so the atlas is left holding the only one.
    texture->release();
}

FontAtlas::~FontAtlas() {
    for (auto& page : _atlasTextures) page.second->release();
    _atlasTextures.clear();
    if (_iconv != kNoConverter) iconv_close(_iconv);
    _font->release();
}

void FontAtlas::addLetterDefinition(char32_t code, const LetterDefinition& definition) {
    _letterDefinitions[code] = definition;
}

bool FontAtlas::getLetterDefinition(char32_t code, LetterDefinition& out) const {
    auto it = _letterDefinitions.find(code);
    if (it == _letterDefinitions.end()) return false;
    out = it->second;
    return out.valid;
}

void FontAtlas::addTexture(Texture2D* texture, int index) {
    if (!texture) return;
    // Retaining before releasing the old page keeps a texture alive when it is re-added at its own
    // index.
    texture->retain();
    auto it = _atlasTextures.find(index);
    if (it != _atlasTextures.end()) {
        it->second->release();
        it->second = texture;
    } else {
        _atlasTextures.emplace(index, texture);
    }
}

Texture2D* FontAtlas::getTexture(int index) const {
    auto it = _atlasTextures.find(index);
    return it == _atlasTextures.end() ? nullptr : it->second;
}

void FontAtlas::scaleLetterDefinitions(float factor) {
    for (auto& entry : _letterDefinitions) {
        LetterDefinition& d = entry.second;
        d.width *= factor;
        d.height *= factor;
        d.offsetX *= factor;
        d.offsetY *= factor;
        // Advances are truncated: 7 at factor 0.5 becomes 3.
        d.xAdvance = static_cast<int>(float(d.xAdvance) * factor);
    }
}

void FontAtlas::findNewCharacters(const std::u32string& text, CodeMap& codeMap) {
    std::u32string newChars;
    // With no definitions yet every character is new, duplicates included; the code map below
    // folds them.
    if (_letterDefinitions.empty()) {
        newChars = text;
    } else {
        for (char32_t c : text)
            if (_letterDefinitions.find(c) == _letterDefinitions.end()) newChars.push_back(c);
    }
    if (newChars.empty()) return;

    switch (_fontFreeType->getEncoding()) {
        case FT_ENCODING_UNICODE:
            // A Unicode face takes the character itself as its glyph code.
            for (char32_t c : newChars) codeMap[c] = std::uint32_t(c);
            break;
        case FT_ENCODING_PRC:  // GB2312
            convertToGB2312(newChars, codeMap);
            break;
        default:
            break;  // no way to reach the glyphs of other encodings from Unicode text
    }
}

void FontAtlas::convertToGB2312(const std::u32string& text, CodeMap& codeMap) {
    std::vector<unsigned char> gb(text.size() * 2, 0);
    // The conversion is opened on first need and kept until the destructor closes it; a failed
    // open is retried on the next call.
    if (_iconv == kNoConverter) _iconv = s_converterOpener("GBK//TRANSLIT", "UTF-32LE");
    if (_iconv != kNoConverter) {
        // Each character is laid out as four little-endian bytes to match the UTF-32LE source
        // encoding.
        std::vector<char> in(text.size() * 4);
        for (std::size_t i = 0; i < text.size(); ++i) {
            const std::uint32_t c = text[i];
            in[i * 4] = char(c & 0xFF);
            in[i * 4 + 1] = char((c >> 8) & 0xFF);
            in[i * 4 + 2] = char((c >> 16) & 0xFF);
            in[i * 4 + 3] = char((c >> 24) & 0xFF);
        }
        char* inPtr = in.data();
        std::size_t inLeft = in.size();
        char* outPtr = reinterpret_cast<char*>(gb.data());
        std::size_t outLeft = gb.size();
        iconv(_iconv, nullptr, nullptr, nullptr, nullptr);  // a fresh conversion state
        // Characters it cannot convert, and all after them, keep code 0.
        iconv(_iconv, &inPtr, &inLeft, &outPtr, &outLeft);
    }
    std::size_t index = 0;
    // This walks the output in step with the text. A character below 256 keeps its own code and
    // steps one byte; any other takes two bytes, high first. E.g. for 'A' then U+4E2D, 'A' steps
    // past gb[0] and U+4E2D reads gb[1] and gb[2].
    for (char32_t c : text) {
        if (c < 256) {
            codeMap[c] = std::uint32_t(c);
            index += 1;
        } else {
            codeMap[c] = (std::uint32_t(gb[index]) << 8) | gb[index + 1];
            index += 2;
        }
    }
}

// Rows above startY were uploaded by earlier preparations, so only the rows from startY to the
// page's end go up here.
void FontAtlas::closePage(int& startY) {
    const int bpp = bytesPerPixel();
    if (Texture2D* page = getTexture(_currentPage)) {
        page->updateWithData(_currentPageData.data() + std::size_t(startY) * CacheTextureWidth * bpp, 0, startY,
                             CacheTextureWidth, CacheTextureHeight - startY);
    }
    startY = 0;
    _currentPageOriginX = 0.0f;
    _currentPageOriginY = 0.0f;
    _currentPageLineHeight = 0;
    // The copy is cleared before the new page is made from it, so each page starts as all zero
    // bytes.
    std::fill(_currentPageData.begin(), _currentPageData.end(), 0);
    ++_currentPage;

    auto* texture = new (std::nothrow) Texture2D();
    if (!texture) return;
    if (_antialiasEnabled)
        texture->setLinearFilter();
    else
        texture->setAliasTexParameters();
    texture->initWithData(_currentPageData.data(), int64_t(_currentPageData.size()), _pixelFormat, CacheTextureWidth,
                          CacheTextureHeight, Size(float(CacheTextureWidth), float(CacheTextureHeight)));
    addTexture(texture, _currentPage);
    texture->release();
}

bool FontAtlas::prepareLetterDefinitions(const std::u32string& utf32Text) {
    if (!_fontFreeType) return false;
    CodeMap codeMap;
    findNewCharacters(utf32Text, codeMap);
    if (codeMap.empty()) return false;

    // Half of each margin goes on each side of the glyph, which is why the offsets below move back
    // by these amounts.
    const int adjustForPadding = _letterPadding / 2;
    const int adjustForExtend = _letterEdgeExtend / 2;
    const int bpp = bytesPerPixel();
    const float scale = contentScaleFactor();
    // This is the first row this call may write; the final upload starts here.
    int startY = int(_currentPageOriginY);

    for (const auto& [character, code] : codeMap) {
        long bitmapWidth = 0;
        long bitmapHeight = 0;
        Rect rect;
        int xAdvance = 0;
        const unsigned char* bitmap = _fontFreeType->getGlyphBitmap(code, bitmapWidth, bitmapHeight, rect, xAdvance);

        LetterDefinition def;
        if (bitmap && bitmapWidth > 0 && bitmapHeight > 0) {
            def.valid = true;
            // E.g. a 10 x 14 glyph with no padding and an edge extension of 2 gets a 12 x 16
            // definition, with its offset moved back 1 pixel.
            def.width = rect.size.width + float(_letterPadding + _letterEdgeExtend);
            def.height = rect.size.height + float(_letterPadding + _letterEdgeExtend);
            def.offsetX = rect.origin.x - float(adjustForPadding + adjustForExtend);
            def.offsetY = float(_fontAscender) + rect.origin.y - float(adjustForPadding + adjustForExtend);

            // Room the glyph really takes: unhinted bitmaps can be a pixel or two wider than their
            // metrics' box, and every pixel written must stay inside its cell and the page.
            const int cellWidth = std::max(int(def.width), int(bitmapWidth) + _letterPadding + adjustForExtend);
            const int cellHeight = int(bitmapHeight) + _letterPadding + _letterEdgeExtend;
            if (cellWidth > CacheTextureWidth || cellHeight > CacheTextureHeight) {
                // Larger than a whole page: it cannot be shown at all.
                _letterDefinitions[character] = LetterDefinition();
                continue;
            }

            // When wrapping, the next row starts below the tallest cell of the finished one, and
            // the page is closed when a full line plus margins would no longer fit.
            if (_currentPageOriginX + float(cellWidth) > float(CacheTextureWidth)) {
                _currentPageOriginY += float(_currentPageLineHeight);
                _currentPageLineHeight = 0;
                _currentPageOriginX = 0.0f;
                if (_currentPageOriginY + _lineHeight + float(_letterPadding + _letterEdgeExtend) >=
                    float(CacheTextureHeight))
                    closePage(startY);
            }
            // A glyph taller than the line may still not fit below the last row.
            if (_currentPageOriginY + float(cellHeight) > float(CacheTextureHeight)) closePage(startY);

            _currentPageLineHeight = std::max(_currentPageLineHeight, cellHeight);
            // The glyph is drawn in from the cell's corner by half the edge extension, matching
            // the offsets above.
            _fontFreeType->renderGlyphAt(_currentPageData.data(), int(_currentPageOriginX) + adjustForExtend,
                                         int(_currentPageOriginY) + adjustForExtend, bitmap, bitmapWidth, bitmapHeight);

            def.U = _currentPageOriginX;
            def.V = _currentPageOriginY;
            def.textureId = _currentPage;
            // One blank column separates neighbouring cells.
            _currentPageOriginX += float(cellWidth + 1);

            // Positions and sizes are divided by the content scale factor, e.g. U = 100 at scale 2
            // is stored as 50.
            def.U /= scale;
            def.V /= scale;
            def.width /= scale;
            def.height /= scale;
        } else {
            // Nothing to draw: a space still moves the pen.
            def.valid = xAdvance != 0;
            // Even an empty glyph moves the row on by one pixel.
            _currentPageOriginX += 1.0f;
        }
        def.xAdvance = xAdvance;
        _letterDefinitions[character] = def;
    }

    // The upload covers the rows from startY to the bottom of the current row, e.g. startY 0,
    // origin y 40 and a row 20 high give 60 rows. After a page closes startY is 0, so only the new
    // page's rows go up.
    const int height = int(_currentPageOriginY) - startY + _currentPageLineHeight;
    Texture2D* page = getTexture(_currentPage);
    if (page && height > 0) {
        page->updateWithData(_currentPageData.data() + std::size_t(startY) * CacheTextureWidth * bpp, 0, startY,
                             CacheTextureWidth, height);
    }
    return true;
}

void FontAtlas::releaseTextures() {
    if (!_fontFreeType) return;
    for (auto& page : _atlasTextures) page.second->release();
    _atlasTextures.clear();
    _currentPageLineHeight = 0;
    _currentPage = 0;
    _currentPageOriginX = 0.0f;
    _currentPageOriginY = 0.0f;
    // With no definitions left, every character counts as new on the next preparation.
    _letterDefinitions.clear();

    Director* director = Director::getInstance();
    EventDispatcher* dispatcher = director ? director->getEventDispatcher() : nullptr;
    if (!dispatcher) return;
    // The labels on this atlas release it while the first event is dispatched, which may destroy
    // it: from here on the atlas is only an address to compare, never read.
    void* const identity = this;
    // The extra reference keeps the dispatcher alive through both dispatches, whatever the
    // listeners do.
    dispatcher->retain();
    dispatcher->dispatchCustom(CMD_PURGE_FONTATLAS, identity);
    dispatcher->dispatchCustom(CMD_RESET_FONTATLAS, identity);
    dispatcher->release();
}

}  // namespace dk
