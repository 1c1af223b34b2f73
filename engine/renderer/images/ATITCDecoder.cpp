/*
 * Decodes ATC textures by plugging an ATC colour palette into the shared 4x4 block walk.
 * decodeATITC checks its arguments and the variant, chooses which alpha block precedes each colour
 * block and leaves the rest to decodeColourBlocks. colourPalette builds the four colours of a
 * block from its two 16-bit endpoints. Bit 15 of the first endpoint chooses between an
 * interpolated palette and one of transparent black, c0 less a quarter of c1, c0 and c1.
 */
#include "engine/renderer/images/ATITCDecoder.h"

#include <algorithm>

#include "engine/renderer/images/BlockDecoding.h"

namespace dk {

namespace {

// Copies the top bits into the low two so that 0 stays 0 and 63 reaches 255 (63 << 2 is 252, 63 >>
// 4 is 3, together 255).
uint8_t widenG6(int g6) { return static_cast<uint8_t>((g6 << 2) | (g6 >> 4)); }

// c0 carries the mode in bit 15; its green is read as the six bits 4-9.
Rgba8 widenColour0(uint16_t c) {
    // The 5-bit channels are only shifted up, so their top value is 248, not 255.
    return {static_cast<uint8_t>((c & 0x1F) << 3), widenG6((c >> 4) & 0x3F),
            static_cast<uint8_t>(((c >> 10) & 0x1F) << 3), 255};
}

Rgba8 widenColour1(uint16_t c) {
    return {static_cast<uint8_t>((c & 0x1F) << 3), widenG6((c >> 5) & 0x3F),
            static_cast<uint8_t>(((c >> 11) & 0x1F) << 3), 255};
}

// c0 minus a quarter of c1, channel by channel and never below zero (no borrowing between channels).
Rgba8 lessQuarter(const Rgba8& c0, const Rgba8& c1) {
    // Example: a c0 red of 40 and a c1 red of 200 give 40 - 50, clamped to 0.
    auto sub = [](int x, int y) { return static_cast<uint8_t>(std::max(0, x - (y >> 2))); };
    return {sub(c0.r, c1.r), sub(c0.g, c1.g), sub(c0.b, c1.b), 255};
}

void colourPalette(const uint8_t* block, Rgba8 palette[4]) {
    const uint16_t raw0 = readLittleEndian16(block);
    const Rgba8 c0 = widenColour0(raw0);
    const Rgba8 c1 = widenColour1(readLittleEndian16(block + 2));
    // Mode bit clear: c0, then the colours a third and two thirds of the way toward c1, then c1.
    if ((raw0 & 0x8000) == 0) {
        palette[0] = c0;
        palette[1] = mixThirds(c0, c1);
        palette[2] = mixThirds(c1, c0);
        palette[3] = c1;
    } else {
        // Index 0 in this mode is transparent black; in an alpha variant the block's own alpha
        // then replaces this 0 alpha.
        palette[0] = {0, 0, 0, 0};
        palette[1] = lessQuarter(c0, c1);
        palette[2] = c0;
        palette[3] = c1;
    }
}

}  // namespace

bool decodeATITC(const uint8_t* src, size_t srcLength, uint8_t* dst, int width, int height, int variant) {
    if (src == nullptr || dst == nullptr || width <= 0 || height <= 0) return false;
    if (variant != ATC_RGB && variant != ATC_EXPLICIT_ALPHA && variant != ATC_INTERPOLATED_ALPHA) return false;
    // Only the three accepted numbers reach here: 3 maps to explicit alpha, 5 to interpolated
    // alpha and 1 to no alpha bytes.
    const BlockAlpha alpha = variant == ATC_EXPLICIT_ALPHA ? BlockAlpha::Explicit
        : variant == ATC_INTERPOLATED_ALPHA                ? BlockAlpha::Interpolated
                                                           : BlockAlpha::None;
    return decodeColourBlocks(src, srcLength, dst, width, height, alpha, colourPalette);
}

}  // namespace dk
