#pragma once
// The glyph pages of one font at one size and style, and where each character's glyph lies on
// them. A TrueType atlas grows as labels show new characters: glyphs are rendered into a CPU copy
// of the current 512 x 512 page, rows are filled left to right and pages opened as they fill, and
// only the rows touched by one preparation are uploaded. Other fonts fill their atlas themselves.
// Labels share atlases through FontAtlasPool. Main thread only.

#include <iconv.h>

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/base/Ref.h"
#include "engine/renderer/PixelFormat.h"
#include "engine/text/LetterDefinition.h"

namespace dk {

class Font;
class FontFreeType;
class Texture2D;

class FontAtlas : public Ref {
public:
    static constexpr int CacheTextureWidth = 512;
    static constexpr int CacheTextureHeight = 512;
    // Sent by releaseTextures, in this order, with the atlas as user data (an identity only: the
    // atlas may be gone by the second).
    static const char* const CMD_PURGE_FONTATLAS;
    static const char* const CMD_RESET_FONTATLAS;

    using LetterDefinitionMap = std::unordered_map<char32_t, LetterDefinition>;
    // Opens a character-set conversion the way iconv_open does.
    using ConverterOpener = iconv_t (*)(const char* toCode, const char* fromCode);

    // Holds the font for the atlas's life. A TrueType font gets its first page at once.
    explicit FontAtlas(Font& font);
    ~FontAtlas() override;
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    void addLetterDefinition(char32_t code, const LetterDefinition& definition);
    // False for a character the atlas has never seen; otherwise the definition and its valid flag.
    bool getLetterDefinition(char32_t code, LetterDefinition& out) const;
    const LetterDefinitionMap& getLetterDefinitions() const { return _letterDefinitions; }
    // Swaps every definition at once (a label's trial layouts at smaller sizes put the real ones back
    // this way).
    void setLetterDefinitions(LetterDefinitionMap definitions) { _letterDefinitions = std::move(definitions); }

    // Renders the glyphs of the characters the atlas has not seen yet. False when there were none,
    // or the font renders no glyphs (not TrueType).
    bool prepareLetterDefinitions(const std::u32string& utf32Text);
    // Sizes and offsets times the factor, advances truncated; cells stay where they are.
    void scaleLetterDefinitions(float factor);

    // Retains the page (releasing one already at the index); getTexture's pointer is borrowed, null when absent.
    void addTexture(Texture2D* texture, int index);
    Texture2D* getTexture(int index) const;
    // The pages in page order.
    const std::map<int, Texture2D*>& getTextures() const { return _atlasTextures; }

    // In pixels of the atlas pages.
    float getLineHeight() const { return _lineHeight; }
    void setLineHeight(float height) { _lineHeight = height; }
    // Retained by the atlas; borrowed by the caller.
    Font* getFont() const { return _font; }

    // TrueType atlases only: drops every page and definition, then tells the labels through the
    // director's event dispatcher to let go of this atlas and fetch a fresh one.
    void releaseTextures();

    // For tests: how the GB2312 conversion is opened (null restores iconv_open).
    static void setConverterOpener(ConverterOpener opener);

private:
    using CodeMap = std::map<char32_t, std::uint32_t>;

    void findNewCharacters(const std::u32string& text, CodeMap& codeMap);
    void convertToGB2312(const std::u32string& text, CodeMap& codeMap);
    // Uploads the buffer rows from startY to the end of the page, then starts the next page.
    void closePage(int& startY);
    int bytesPerPixel() const { return _pixelFormat == PixelFormat::AI88 ? 2 : 1; }

    Font* _font = nullptr;
    FontFreeType* _fontFreeType = nullptr;
    std::map<int, Texture2D*> _atlasTextures;
    LetterDefinitionMap _letterDefinitions;
    float _lineHeight = 0.0f;
    int _fontAscender = 0;

    int _currentPage = 0;
    float _currentPageOriginX = 0.0f;
    float _currentPageOriginY = 0.0f;
    int _currentPageLineHeight = 0;  // the tallest cell of the current row
    int _letterPadding = 0;
    int _letterEdgeExtend = 0;
    PixelFormat _pixelFormat = PixelFormat::A8;
    std::vector<unsigned char> _currentPageData;
    bool _antialiasEnabled = true;
    iconv_t _iconv = reinterpret_cast<iconv_t>(-1);
};

}  // namespace dk
