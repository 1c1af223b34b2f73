#include "varko/multiplayer/linux/PlayerAlias.h"

#include <cstdint>

#include "engine/core/base/UnicodeFormat.h"

namespace varko::multiplayer {

namespace {

// The length of the well-formed UTF-8 sequence at `i` and its code point; 0 when the bytes there do
// not start one (stray continuation, overlong form, surrogate, above U+10FFFF, cut short).
std::size_t decodeAt(const std::string& text, std::size_t i, std::uint32_t& codePoint) {
    const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
    const std::uint8_t lead = byte(i);
    std::size_t length;
    std::uint32_t value;
    std::uint32_t minimum;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        value = (value << 6) | (byte(i + k) & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    codePoint = value;
    return length;
}

// Controls, and the format characters that draw nothing but can reverse or hide what follows.
bool isControl(std::uint32_t codePoint) {
    return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F) || codePoint == 0x2028 || codePoint == 0x2029 ||
        dk::isUnicodeFormat(codePoint);
}

}  // namespace

std::string cleanAlias(const std::string& alias) {
    std::string clean;
    for (std::size_t i = 0; i < alias.size();) {
        std::uint32_t codePoint = 0;
        const std::size_t length = decodeAt(alias, i, codePoint);
        if (length == 0) {
            ++i;
            continue;
        }
        if (!isControl(codePoint)) {
            if (clean.size() + length > kMaxAliasBytes) break;
            clean.append(alias, i, length);
        }
        i += length;
    }
    return clean;
}

}  // namespace varko::multiplayer
