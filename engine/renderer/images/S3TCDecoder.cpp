/*
 * Decodes DXT1, DXT3 and DXT5 by choosing the kind of alpha block and passing decodeColourBlocks
 * from BlockDecoding a callback. That callback turns each block's two 565 endpoints into a
 * four-entry palette, and the shared block walk does the rest.
 */
#include "engine/renderer/images/S3TCDecoder.h"

#include "engine/renderer/images/BlockDecoding.h"

namespace dk {

namespace {

// Colour endpoint widened as the format's reference does: red and blue padded with zeros, green
// repeating its top two bits.
Rgba8 widen565(uint16_t c) {
    // Example: green 63 becomes 252 | 3 = 255, while red 31 becomes 248 and never reaches 255.
    const uint8_t r5 = (c >> 11) & 0x1F;
    const uint8_t g6 = (c >> 5) & 0x3F;
    const uint8_t b5 = c & 0x1F;
    return {static_cast<uint8_t>(r5 << 3), static_cast<uint8_t>((g6 << 2) | (g6 >> 4)), static_cast<uint8_t>(b5 << 3),
            255};
}

void colourPalette(const uint8_t* block, bool dxt1, Rgba8 palette[4]) {
    const uint16_t c0 = readLittleEndian16(block);
    const uint16_t c1 = readLittleEndian16(block + 2);
    palette[0] = widen565(c0);
    palette[1] = widen565(c1);
    // DXT3 and DXT5 always use four colours. DXT1 uses four colours only when the raw 16-bit c0 is
    // greater than c1; equal endpoints fall to three colours plus transparent black.
    if (!dxt1 || c0 > c1) {
        palette[2] = mixThirds(palette[0], palette[1]);
        palette[3] = mixThirds(palette[1], palette[0]);
    } else {
        palette[2] = average(palette[0], palette[1]);
        palette[3] = {0, 0, 0, 0};
    }
}

}  // namespace

bool decodeS3TC(const uint8_t* src, size_t srcLength, uint8_t* dst, int width, int height, int variant) {
    if (src == nullptr || dst == nullptr || width <= 0 || height <= 0) return false;
    if (variant != S3TC_DXT1 && variant != S3TC_DXT3 && variant != S3TC_DXT5) return false;
    const bool dxt1 = variant == S3TC_DXT1;
    // DXT3 carries explicit 4-bit alpha, DXT5 interpolated alpha, and DXT1 none.
    const BlockAlpha alpha = variant == S3TC_DXT3 ? BlockAlpha::Explicit
        : variant == S3TC_DXT5                    ? BlockAlpha::Interpolated
                                                  : BlockAlpha::None;
    return decodeColourBlocks(src, srcLength, dst, width, height, alpha,
                              [dxt1](const uint8_t* colour, Rgba8 out[4]) { colourPalette(colour, dxt1, out); });
}

}  // namespace dk
