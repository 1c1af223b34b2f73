#include "engine/text/fonts/BMFontConfiguration.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <new>
#include <system_error>

#include "engine/core/base/RefPtr.h"
#include "engine/core/files/FileUtils.h"

namespace dk {

namespace {

std::unordered_map<std::string, RefPtr<BMFontConfiguration>>& cache() {
    static std::unordered_map<std::string, RefPtr<BMFontConfiguration>> configurations;
    return configurations;
}

bool startsWith(std::string_view line, std::string_view prefix) { return line.substr(0, prefix.size()) == prefix; }

// The position just past the first `key` at or after `from`, or npos.
std::size_t after(std::string_view line, std::string_view key, std::size_t from) {
    if (from == std::string_view::npos || from > line.size()) return std::string_view::npos;
    const std::size_t at = line.find(key, from);
    return at == std::string_view::npos ? at : at + key.size();
}

std::size_t skipSpaces(std::string_view line, std::size_t pos) {
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
    return pos;
}

// The integer at `pos` (spaces first); false when there is none or it does not fit 64 bits. `end`
// becomes the position after it.
bool readInteger(std::string_view line, std::size_t pos, long long& out, std::size_t* end = nullptr) {
    if (pos == std::string_view::npos || pos > line.size()) return false;
    pos = skipSpaces(line, pos);
    const char* first = line.data() + pos;
    const char* last = line.data() + line.size();
    const auto [ptr, ec] = std::from_chars(first, last, out);
    if (ec != std::errc()) return false;
    if (end) *end = std::size_t(ptr - line.data());
    return true;
}

bool readFloat(std::string_view line, std::size_t pos, float& out) {
    if (pos == std::string_view::npos || pos > line.size()) return false;
    pos = skipSpaces(line, pos);
    const auto [ptr, ec] = std::from_chars(line.data() + pos, line.data() + line.size(), out);
    return ec == std::errc();
}

// Reads `key` followed by an integer, searching from `pos`, which moves past the key.
bool keyInteger(std::string_view line, std::string_view key, std::size_t& pos, long long& out) {
    pos = after(line, key, pos);
    return readInteger(line, pos, out);
}

bool keyFloat(std::string_view line, std::string_view key, std::size_t& pos, float& out) {
    pos = after(line, key, pos);
    return readFloat(line, pos, out);
}

// Little-endian fields of the binary form; the caller has checked the bounds.
std::uint32_t u8At(std::string_view d, std::size_t at) { return static_cast<unsigned char>(d[at]); }
std::uint32_t u16At(std::string_view d, std::size_t at) { return u8At(d, at) | (u8At(d, at + 1) << 8); }
std::int16_t i16At(std::string_view d, std::size_t at) { return static_cast<std::int16_t>(u16At(d, at)); }
std::uint32_t u32At(std::string_view d, std::size_t at) { return u16At(d, at) | (u16At(d, at + 2) << 16); }

constexpr std::size_t kBlockHeader = 5;  // type, body size
constexpr std::size_t kInfoFieldsEnd = 11;  // font size .. left padding
constexpr std::size_t kCommonFieldsEnd = 2;  // line height
constexpr std::size_t kCharRecord = 20;
constexpr std::size_t kKerningRecord = 10;

enum BlockType : std::uint32_t { INFO = 1, COMMON = 2, PAGES = 3, CHARS = 4, KERNING_PAIRS = 5 };

}  // namespace

BMFontConfiguration* BMFontConfiguration::loadCached(const std::string& fntFile) {
    auto& configurations = cache();
    auto it = configurations.find(fntFile);
    if (it != configurations.end()) return it->second.get();
    BMFontConfiguration* configuration = create(fntFile);
    if (!configuration) return nullptr;
    configurations[fntFile] = RefPtr<BMFontConfiguration>(configuration);
    return configuration;
}

BMFontConfiguration* BMFontConfiguration::create(const std::string& fntFile) {
    FileUtils* files = FileUtils::getInstance();
    if (!files) return nullptr;
    const std::string data = files->getStringFromFile(fntFile);
    return createWithData(data, fntFile);
}

BMFontConfiguration* BMFontConfiguration::createWithData(std::string_view data, const std::string& fntFile) {
    auto configuration = RefPtr<BMFontConfiguration>::adopt(new (std::nothrow) BMFontConfiguration());
    if (!configuration || !configuration->parse(data, fntFile)) return nullptr;
    BMFontConfiguration* made = configuration.get();
    made->retain();
    made->autorelease();
    return made;
}

void BMFontConfiguration::clearCache() { cache().clear(); }

bool BMFontConfiguration::parse(std::string_view data, const std::string& fntFile) {
    if (data.empty()) return false;
    if (startsWith(data, "BMF")) return parseBinary(data, fntFile);
    if (data[0] == '\0') return false;
    return parseText(data, fntFile);
}

// ---- text form ----

bool BMFontConfiguration::parseText(std::string_view data, const std::string& fntFile) {
    std::size_t start = 0;
    // Only lines ended by a newline count: a last line without one is not read.
    for (std::size_t end = data.find('\n'); end != std::string_view::npos; end = data.find('\n', start)) {
        const std::string_view line = data.substr(start, end - start);
        start = end + 1;
        if (startsWith(line, "info face")) {
            parseInfoLine(line);
        } else if (startsWith(line, "common lineHeight")) {
            parseCommonLine(line);
        } else if (startsWith(line, "page id")) {
            parsePageLine(line, fntFile);
        } else if (startsWith(line, "chars c")) {
            // The count of characters: the records say it themselves.
        } else if (startsWith(line, "char")) {
            parseCharLine(line);
        } else if (startsWith(line, "kerning first")) {
            parseKerningLine(line);
        }
    }
    return true;
}

// A line that lacks one of its keys changes nothing.

void BMFontConfiguration::parseInfoLine(std::string_view line) {
    std::size_t pos = 0;
    long long size = 0;
    if (!keyInteger(line, "size=", pos, size)) return;
    pos = 0;
    long long padding[4] = {0, 0, 0, 0};
    pos = after(line, "padding=", pos);
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (pos >= line.size() || line[pos] != ',') return;
            ++pos;
        }
        if (!readInteger(line, pos, padding[i], &pos)) return;
    }
    _fontSize = int(size);
    _padding.top = int(padding[0]);
    _padding.right = int(padding[1]);
    _padding.bottom = int(padding[2]);
    _padding.left = int(padding[3]);
}

void BMFontConfiguration::parseCommonLine(std::string_view line) {
    std::size_t pos = 0;
    long long height = 0;
    if (keyInteger(line, "lineHeight=", pos, height)) _commonHeight = int(height);
}

void BMFontConfiguration::parsePageLine(std::string_view line, const std::string& fntFile) {
    std::size_t pos = 0;
    long long id = 0;
    if (!keyInteger(line, "page id=", pos, id)) return;
    const std::size_t open = line.find('"');
    if (open == std::string_view::npos) return;
    const std::size_t close = line.find('"', open + 1);
    if (close == std::string_view::npos) return;
    const std::string name(line.substr(open + 1, close - open - 1));
    FileUtils* files = FileUtils::getInstance();
    // One page only: a later page line replaces the name.
    _atlasName = files ? files->fullPathRelativeToFile(name, fntFile) : name;
}

void BMFontConfiguration::parseCharLine(std::string_view line) {
    std::size_t pos = 0;
    long long id = 0;
    long long xOffset = 0;
    long long yOffset = 0;
    long long xAdvance = 0;
    BitmapFontGlyph glyph;
    if (!keyInteger(line, "id=", pos, id) || !keyFloat(line, "x=", pos, glyph.x) ||
        !keyFloat(line, "y=", pos, glyph.y) || !keyFloat(line, "width=", pos, glyph.width) ||
        !keyFloat(line, "height=", pos, glyph.height) || !keyInteger(line, "xoffset=", pos, xOffset) ||
        !keyInteger(line, "yoffset=", pos, yOffset) || !keyInteger(line, "xadvance=", pos, xAdvance))
        return;
    glyph.charId = std::uint32_t(id);
    glyph.xOffset = std::int16_t(xOffset);
    glyph.yOffset = std::int16_t(yOffset);
    glyph.xAdvance = std::int16_t(xAdvance);
    addGlyph(glyph);
}

void BMFontConfiguration::parseKerningLine(std::string_view line) {
    std::size_t pos = 0;
    long long first = 0;
    long long second = 0;
    long long amount = 0;
    if (!keyInteger(line, "first=", pos, first) || !keyInteger(line, "second=", pos, second) ||
        !keyInteger(line, "amount=", pos, amount))
        return;
    _kerning[kerningKey(std::uint32_t(first), std::uint32_t(second))] = int(amount);
}

void BMFontConfiguration::addGlyph(const BitmapFontGlyph& glyph) {
    _glyphs[glyph.charId] = glyph;
    _characterSet.insert(glyph.charId);
}

// ---- binary form ----

bool BMFontConfiguration::parseBinary(std::string_view data, const std::string& fntFile) {
    // "BMF" and the version; blocks follow, each type, body size and body, tiling the data exactly.
    std::size_t pos = 4;
    while (pos < data.size()) {
        if (data.size() - pos < kBlockHeader) return false;
        const std::uint32_t type = u8At(data, pos);
        const std::uint32_t size = u32At(data, pos + 1);
        const std::size_t body = pos + kBlockHeader;
        // A size with the sign bit set, or one past the end of the data, is damage, not a block.
        if (size > std::uint32_t(std::numeric_limits<std::int32_t>::max()) || size > data.size() - body) return false;
        const std::string_view block = data.substr(body, size);
        switch (type) {
            case INFO:
                if (block.size() < kInfoFieldsEnd) return false;
                _fontSize = int(u16At(block, 0));
                _padding.top = int(u8At(block, 7));
                _padding.right = int(u8At(block, 8));
                _padding.bottom = int(u8At(block, 9));
                _padding.left = int(u8At(block, 10));
                break;
            case COMMON:
                if (block.size() < kCommonFieldsEnd) return false;
                _commonHeight = int(u16At(block, 0));
                break;
            case PAGES: {
                const std::size_t nul = block.find('\0');
                if (nul == std::string_view::npos) return false;
                const std::string name(block.substr(0, nul));
                FileUtils* files = FileUtils::getInstance();
                _atlasName = files ? files->fullPathRelativeToFile(name, fntFile) : name;
                break;
            }
            case CHARS:
                for (std::size_t at = 0; at + kCharRecord <= block.size(); at += kCharRecord) {
                    BitmapFontGlyph glyph;
                    glyph.charId = u32At(block, at);
                    glyph.x = float(u16At(block, at + 4));
                    glyph.y = float(u16At(block, at + 6));
                    glyph.width = float(u16At(block, at + 8));
                    glyph.height = float(u16At(block, at + 10));
                    glyph.xOffset = i16At(block, at + 12);
                    glyph.yOffset = i16At(block, at + 14);
                    glyph.xAdvance = i16At(block, at + 16);
                    addGlyph(glyph);
                }
                break;
            case KERNING_PAIRS:
                for (std::size_t at = 0; at + kKerningRecord <= block.size(); at += kKerningRecord)
                    _kerning[kerningKey(u32At(block, at), u32At(block, at + 4))] = int(i16At(block, at + 8));
                break;
            default:
                break;  // blocks this reader has no use for
        }
        pos = body + size;
    }
    return true;
}

}  // namespace dk
