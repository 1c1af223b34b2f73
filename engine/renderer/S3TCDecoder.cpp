/*
 * Decodes S3TC (DXT1, DXT3, DXT5) data into 8-bit RGBA pixels, one 4x4 block at a time. The colour
 * half of each block holds two 565 endpoints, which colourPalette widens into a four-entry
 * palette, and 32 bits of 2-bit indices that pick each pixel's entry. DXT3 and DXT5 blocks put 8
 * bytes of alpha ahead of the colour half, decoded by the BlockDecoding helpers. Each pixel goes
 * to dst through writePixel at its place in the image.
 */
#include "engine/renderer/S3TCDecoder.h"

#include "engine/renderer/BlockDecoding.h"

namespace dk {

namespace {

// Colour endpoint widened as the format's reference does: red and blue padded with zeros, green
// repeating its top two bits.
Rgba8 widen565(uint16_t c) {
    // Example: c = 0xFFFF gives r5 = 31 and g6 = 63, so red is 248 and green is 252 | 3 = 255.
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
    // DXT1 with c0 <= c1 is the three-colour mode: entry 2 is the midpoint and entry 3 is
    // transparent black. DXT3 and DXT5 always use four colours.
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
    const size_t blockBytes = variant == S3TC_DXT1 ? 8 : 16;
    const int blocksWide = width / 4;
    const int blocksHigh = height / 4;
    // The product is taken in size_t. Example: 64 x 64 DXT5 is 16 x 16 blocks of 16 bytes, so at
    // least 4096 bytes are needed.
    if (static_cast<size_t>(blocksWide) * blocksHigh * blockBytes > srcLength) return false;

    const uint8_t* block = src;
    for (int by = 0; by < blocksHigh; ++by) {
        for (int bx = 0; bx < blocksWide; ++bx, block += blockBytes) {
            uint8_t alpha[16];
            const uint8_t* colour = block;
            if (variant == S3TC_DXT3) {
                explicitAlpha(block, alpha);
                colour = block + 8;
            } else if (variant == S3TC_DXT5) {
                interpolatedAlpha(block, alpha);
                colour = block + 8;
            }
            Rgba8 palette[4];
            colourPalette(colour, variant == S3TC_DXT1, palette);
            // Pixel i uses bits 2i and 2i+1; i & 3 is its column and i >> 2 its row. Example: i =
            // 5 reads bits 10-11 for column 1, row 1.
            const uint32_t indices = readLittleEndian32(colour + 4);
            for (int i = 0; i < 16; ++i) {
                Rgba8 p = palette[(indices >> (2 * i)) & 3];
                // DXT1 keeps the palette's alpha, which is 0 only for the transparent entry.
                if (variant != S3TC_DXT1) p.a = alpha[i];
                writePixel(dst, width, bx * 4 + (i & 3), by * 4 + (i >> 2), p);
            }
        }
    }
    return true;
}

}  // namespace dk
