#include "engine/text/fonts/BMFontConfiguration.h"

#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <new>
#include <system_error>

#include "engine/core/base/Log.h"
#include "engine/core/base/RefPtr.h"
#include "engine/core/base/StringUtils.h"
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

// Whether a number's text ends at `pos`: the line's end, a space or a tab, or the carriage return of
// a line ended "\r\n".
bool endsField(std::string_view line, std::size_t pos) {
    return pos >= line.size() || line[pos] == ' ' || line[pos] == '\t' || line[pos] == '\r';
}

// One line's key=value fields, read in order. A key the line lacks makes the line change nothing; a
// value that is not one whole number (no digits, or digits followed by anything but the field's end)
// refuses the font, like a number outside its field's range.
class Fields {
public:
    Fields(std::string_view line, const std::string& fntFile) : _line(line), _fntFile(fntFile) {}

    // False when the key is missing or its value is malformed (then malformed() says so). An integer
    // beyond 64 bits reads as the largest of its sign, which no field takes.
    bool integer(std::string_view key, long long& out) {
        if (!find(key)) return false;
        const auto [ptr, ec] = std::from_chars(_line.data() + _pos, _line.data() + _line.size(), out);
        if (ec == std::errc::result_out_of_range) out = _line[_pos] == '-' ? LLONG_MIN : LLONG_MAX;
        return finish(key, ec != std::errc::invalid_argument, ptr);
    }
    // The same for a number with a fraction or an exponent; one beyond a float reads as NaN, which no
    // field takes.
    bool number(std::string_view key, float& out) {
        if (!find(key)) return false;
        const auto [ptr, ec] = std::from_chars(_line.data() + _pos, _line.data() + _line.size(), out);
        if (ec == std::errc::result_out_of_range) out = std::numeric_limits<float>::quiet_NaN();
        return finish(key, ec != std::errc::invalid_argument, ptr);
    }
    // `count` integers separated by commas ("padding=1,2,3,4"); a list cut short is a missing key.
    bool integers(std::string_view key, long long* out, int count) {
        if (!find(key)) return false;
        for (int i = 0; i < count; ++i) {
            if (i > 0) {
                if (endsField(_line, _pos)) return false;
                if (_line[_pos] != ',') return malformed(key);
                ++_pos;
            }
            const auto [ptr, ec] = std::from_chars(_line.data() + _pos, _line.data() + _line.size(), out[i]);
            if (ec == std::errc::invalid_argument) return malformed(key);
            if (ec == std::errc::result_out_of_range) out[i] = _line[_pos] == '-' ? LLONG_MIN : LLONG_MAX;
            _pos = std::size_t(ptr - _line.data());
        }
        // Numbers after the last one taken are left alone, as before.
        return endsField(_line, _pos) || _line[_pos] == ',' || malformed(key);
    }

    bool malformed() const { return _malformed; }

private:
    // Moves past the next `key` and the spaces after it.
    bool find(std::string_view key) {
        _pos = after(_line, key, _pos);
        if (_pos == std::string_view::npos) return false;
        _pos = skipSpaces(_line, _pos);
        return true;
    }
    bool finish(std::string_view key, bool digits, const char* end) {
        if (!digits || !endsField(_line, std::size_t(end - _line.data()))) return malformed(key);
        _pos = std::size_t(end - _line.data());
        return true;
    }
    bool malformed(std::string_view key) {
        std::size_t valueEnd = _pos;
        while (!endsField(_line, valueEnd)) ++valueEnd;
        const std::string value = StringUtils::printableAscii(std::string(_line.substr(_pos, valueEnd - _pos)));
        key.remove_suffix(1);  // the '='
        log("Bitmap font %s: %.*s \"%s\" is not a whole number; the font is not read", _fntFile.c_str(),
            int(key.size()), key.data(), value.c_str());
        _malformed = true;
        return false;
    }

    std::string_view _line;
    const std::string& _fntFile;
    std::size_t _pos = 0;
    bool _malformed = false;
};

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

// Each field's range, from what the field means and how the binary form stores it.
constexpr double kLargestCharacterId = 0x10FFFF;  // the last code point
constexpr double kLargestPixel = 0xFFFF;  // page rectangles, the font size and the line height: 16 unsigned bits
constexpr double kSmallestShort = std::numeric_limits<std::int16_t>::min();  // offsets, advance, kerning
constexpr double kLargestShort = std::numeric_limits<std::int16_t>::max();
constexpr double kLargestPadding = 0xFF;

// False, with a log line naming the field and the file, for a number outside [lowest, highest]
// (NaN included): a font with such a number is not read at all.
bool inRange(double value, double lowest, double highest, const char* field, const std::string& fntFile) {
    if (value >= lowest && value <= highest) return true;
    log("Bitmap font %s: %s %.10g is outside %.10g..%.10g; the font is not read", fntFile.c_str(), field, value, lowest,
        highest);
    return false;
}

bool isCharacterId(double id, const char* field, const std::string& fntFile) {
    return inRange(id, 0, kLargestCharacterId, field, fntFile);
}

bool isShort(double value, const char* field, const std::string& fntFile) {
    return inRange(value, kSmallestShort, kLargestShort, field, fntFile);
}

// The path with every symbolic link and "." or ".." resolved; empty when it does not exist.
std::string resolved(const std::string& path) {
    char buffer[PATH_MAX];
    if (path.empty() || ::realpath(path.c_str(), buffer) == nullptr) return {};
    return buffer;
}

// Where a path leads, following every link in it even when what a link names is not there (yet):
// the longest part that exists resolved, then the rest; a dangling link's text is followed in its
// turn, each part of it that exists resolved as the kernel resolves it (a link's text is not made
// shorter by its ".." first: "dirlink/../x" leads next to where dirlink leads). Empty when links
// lead round in a circle.
std::string leadsTo(const std::string& path, int& links) {
    std::string real = resolved(path);
    if (!real.empty()) return real;
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) return path;
    const std::string parent = leadsTo(path.substr(0, slash), links);
    if (parent.empty()) return {};
    const std::string here = parent + path.substr(slash);
    std::error_code error;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(here, error))) {
        return std::filesystem::path(here).lexically_normal().string();
    }
    const std::filesystem::path target = std::filesystem::read_symlink(here, error);
    if (error || ++links > 40) return {};
    const std::filesystem::path next = target.is_absolute() ? target : std::filesystem::path(parent) / target;
    return leadsTo(next.string(), links);
}

// The folder of the .fnt file on disk, resolved, ending in '/'; empty for a font not on disk.
std::string folderOf(FileUtils& files, const std::string& fntFile) {
    const std::string font = files.resolveFullPath(fntFile);
    const std::string folder = resolved(font.substr(0, font.rfind('/') + 1));
    if (folder.empty()) return {};
    return folder.back() == '/' ? folder : folder + "/";
}

// Whether the page, named inside the font's folder, leads out of it on disk through a link, as
// far as can be seen now, whether or not the link's target exists. This refuses the font early;
// the page is read later, from the cached configuration, when the disk may have changed, so the
// read checks the file it opened again (FileInsideFolder).
bool pageLeadsOutOf(const std::string& inside, const std::string& name) {
    int links = 0;
    const std::string page = leadsTo(inside + name, links);
    return page.compare(0, inside.size(), inside) != 0;
}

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
        bool read = true;
        if (startsWith(line, "info face")) {
            read = parseInfoLine(line, fntFile);
        } else if (startsWith(line, "common lineHeight")) {
            read = parseCommonLine(line, fntFile);
        } else if (startsWith(line, "page id")) {
            read = parsePageLine(line, fntFile);
        } else if (startsWith(line, "chars c")) {
            // The count of characters: the records say it themselves.
        } else if (startsWith(line, "char")) {
            read = parseCharLine(line, fntFile);
        } else if (startsWith(line, "kerning first")) {
            read = parseKerningLine(line, fntFile);
        }
        if (!read) return false;
    }
    return true;
}

// A line that lacks one of its keys changes nothing; one whose number is outside its field's range
// refuses the font.

bool BMFontConfiguration::parseInfoLine(std::string_view line, const std::string& fntFile) {
    Fields fields(line, fntFile);
    long long size = 0;
    if (!fields.integer("size=", size)) return !fields.malformed();
    long long padding[4] = {0, 0, 0, 0};
    Fields paddingFields(line, fntFile);
    if (!paddingFields.integers("padding=", padding, 4)) return !paddingFields.malformed();
    if (!inRange(double(size), 0, kLargestPixel, "size", fntFile)) return false;
    for (long long side : padding) {
        if (!inRange(double(side), 0, kLargestPadding, "padding", fntFile)) return false;
    }
    _fontSize = int(size);
    _padding.top = int(padding[0]);
    _padding.right = int(padding[1]);
    _padding.bottom = int(padding[2]);
    _padding.left = int(padding[3]);
    return true;
}

bool BMFontConfiguration::parseCommonLine(std::string_view line, const std::string& fntFile) {
    Fields fields(line, fntFile);
    long long height = 0;
    if (!fields.integer("lineHeight=", height)) return !fields.malformed();
    if (!inRange(double(height), 1, kLargestPixel, "lineHeight", fntFile)) return false;
    _commonHeight = int(height);
    return true;
}

bool BMFontConfiguration::parsePageLine(std::string_view line, const std::string& fntFile) {
    Fields fields(line, fntFile);
    long long id = 0;
    if (!fields.integer("page id=", id)) return !fields.malformed();
    const std::size_t open = line.find('"');
    if (open == std::string_view::npos) return true;
    const std::size_t close = line.find('"', open + 1);
    if (close == std::string_view::npos) return true;
    // One page only: a later page line replaces the name.
    return setPage(std::string(line.substr(open + 1, close - open - 1)), fntFile);
}

bool BMFontConfiguration::setPage(const std::string& name, const std::string& fntFile) {
    // The page is a file of the font's own folder or of a folder below it, whatever the file says.
    FileUtils* files = FileUtils::getInstance();
    // A font that is not on disk has no folder to leave, and no page that can be read.
    const std::string folder = files ? folderOf(*files, fntFile) : std::string();
    if (!FileUtils::isSafeRelativeName(name) || (!folder.empty() && pageLeadsOutOf(folder, name))) {
        log("Bitmap font %s: the page \"%s\" is not inside the font's folder; the font is not read", fntFile.c_str(),
            StringUtils::printableAscii(name).c_str());
        return false;
    }
    _atlasName = files ? files->fullPathRelativeToFile(name, fntFile) : name;
    _pageFolder = folder;
    return true;
}

bool BMFontConfiguration::parseCharLine(std::string_view line, const std::string& fntFile) {
    Fields fields(line, fntFile);
    long long id = 0;
    long long xOffset = 0;
    long long yOffset = 0;
    long long xAdvance = 0;
    BitmapFontGlyph glyph;
    if (!fields.integer("id=", id) || !fields.number("x=", glyph.x) || !fields.number("y=", glyph.y) ||
        !fields.number("width=", glyph.width) || !fields.number("height=", glyph.height) ||
        !fields.integer("xoffset=", xOffset) || !fields.integer("yoffset=", yOffset) ||
        !fields.integer("xadvance=", xAdvance))
        return !fields.malformed();
    if (!isCharacterId(double(id), "id", fntFile) || !inRange(glyph.x, 0, kLargestPixel, "x", fntFile) ||
        !inRange(glyph.y, 0, kLargestPixel, "y", fntFile) ||
        !inRange(glyph.width, 0, kLargestPixel, "width", fntFile) ||
        !inRange(glyph.height, 0, kLargestPixel, "height", fntFile) || !isShort(double(xOffset), "xoffset", fntFile) ||
        !isShort(double(yOffset), "yoffset", fntFile) || !isShort(double(xAdvance), "xadvance", fntFile))
        return false;
    glyph.charId = std::uint32_t(id);
    glyph.xOffset = std::int16_t(xOffset);
    glyph.yOffset = std::int16_t(yOffset);
    glyph.xAdvance = std::int16_t(xAdvance);
    addGlyph(glyph);
    return true;
}

bool BMFontConfiguration::parseKerningLine(std::string_view line, const std::string& fntFile) {
    Fields fields(line, fntFile);
    long long first = 0;
    long long second = 0;
    long long amount = 0;
    if (!fields.integer("first=", first) || !fields.integer("second=", second) || !fields.integer("amount=", amount))
        return !fields.malformed();
    if (!isCharacterId(double(first), "first", fntFile) || !isCharacterId(double(second), "second", fntFile) ||
        !isShort(double(amount), "amount", fntFile))
        return false;
    _kerning[kerningKey(std::uint32_t(first), std::uint32_t(second))] = int(amount);
    return true;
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
                if (!inRange(_commonHeight, 1, kLargestPixel, "lineHeight", fntFile)) return false;
                break;
            case PAGES: {
                const std::size_t nul = block.find('\0');
                if (nul == std::string_view::npos) return false;
                if (!setPage(std::string(block.substr(0, nul)), fntFile)) return false;
                break;
            }
            case CHARS:
                for (std::size_t at = 0; at + kCharRecord <= block.size(); at += kCharRecord) {
                    BitmapFontGlyph glyph;
                    glyph.charId = u32At(block, at);
                    if (!isCharacterId(glyph.charId, "id", fntFile)) return false;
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
                for (std::size_t at = 0; at + kKerningRecord <= block.size(); at += kKerningRecord) {
                    const std::uint32_t first = u32At(block, at);
                    const std::uint32_t second = u32At(block, at + 4);
                    if (!isCharacterId(first, "first", fntFile) || !isCharacterId(second, "second", fntFile))
                        return false;
                    _kerning[kerningKey(first, second)] = int(i16At(block, at + 8));
                }
                break;
            default:
                break;  // blocks this reader has no use for
        }
        pos = body + size;
    }
    return true;
}

}  // namespace dk
