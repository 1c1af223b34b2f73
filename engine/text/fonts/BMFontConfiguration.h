#pragma once
// What a bitmap-font description (.fnt, in the text or the binary layout of the usual bitmap-font
// tools) says: where each character lies on the page texture, how it is placed and advanced, the
// kerning pairs, the line height and the size the font was drawn at. Configurations are read once
// per file name and kept in a cache until the director's reset. A file that cannot be read whole
// gives no configuration at all: nothing of a damaged file is half used. Nor does one with a number
// outside its field's range or a page outside the font's own folder (with a log line that names the
// field or the page). Main thread only.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/base/Ref.h"

namespace dk {

// One character record, in pixels of the page texture.
struct BitmapFontGlyph {
    std::uint32_t charId = 0;
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    std::int16_t xOffset = 0;
    std::int16_t yOffset = 0;
    std::int16_t xAdvance = 0;

    bool operator==(const BitmapFontGlyph&) const = default;
};

struct BitmapFontPadding {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool operator==(const BitmapFontPadding&) const = default;
};

class BMFontConfiguration : public Ref {
public:
    // The cached configuration of the file (no reference for the caller), read and cached on first
    // request; null when the file cannot be read.
    static BMFontConfiguration* loadCached(const std::string& fntFile);
    // A fresh configuration read from the file, autoreleased; null when it cannot be read.
    static BMFontConfiguration* create(const std::string& fntFile);
    // The same from bytes already in memory; the page name is taken relative to `fntFile`.
    static BMFontConfiguration* createWithData(std::string_view data, const std::string& fntFile);
    // Releases every cached configuration (the director's reset).
    static void clearCache();

    // The kerning map's key for a pair of characters.
    static std::uint64_t kerningKey(std::uint32_t first, std::uint32_t second) {
        return (std::uint64_t(first) << 32) | second;
    }

    const std::unordered_map<std::uint32_t, BitmapFontGlyph>& getGlyphs() const { return _glyphs; }
    const std::unordered_map<std::uint64_t, int>& getKerning() const { return _kerning; }
    // Every character id the file describes, in order.
    const std::set<std::uint32_t>& getCharacterSet() const { return _characterSet; }
    int getCommonHeight() const { return _commonHeight; }
    const BitmapFontPadding& getPadding() const { return _padding; }
    int getFontSize() const { return _fontSize; }
    // The page texture's path, resolved next to the .fnt file.
    const std::string& getAtlasName() const { return _atlasName; }
    // The font's folder on disk, resolved and ending in '/': the file the page's path opens must
    // lie in it or below it (see FileInsideFolder). Empty for a font that is not on disk, whose page
    // is never read.
    const std::string& getPageFolder() const { return _pageFolder; }

private:
    BMFontConfiguration() = default;

    // False when the bytes are not a description this reader can take whole.
    bool parse(std::string_view data, const std::string& fntFile);
    bool parseText(std::string_view data, const std::string& fntFile);
    bool parseBinary(std::string_view data, const std::string& fntFile);
    // Each false when the line refuses the font.
    bool parseInfoLine(std::string_view line, const std::string& fntFile);
    bool parseCommonLine(std::string_view line, const std::string& fntFile);
    bool parsePageLine(std::string_view line, const std::string& fntFile);
    bool parseCharLine(std::string_view line, const std::string& fntFile);
    bool parseKerningLine(std::string_view line, const std::string& fntFile);
    // False when the name leaves the font's folder.
    bool setPage(const std::string& name, const std::string& fntFile);
    void addGlyph(const BitmapFontGlyph& glyph);

    std::unordered_map<std::uint32_t, BitmapFontGlyph> _glyphs;
    std::unordered_map<std::uint64_t, int> _kerning;
    std::set<std::uint32_t> _characterSet;
    int _commonHeight = 0;
    BitmapFontPadding _padding;
    int _fontSize = 0;
    std::string _atlasName;
    std::string _pageFolder;
};

}  // namespace dk
