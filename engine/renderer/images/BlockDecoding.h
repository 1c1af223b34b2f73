#pragma once

// Helpers shared by the block decoders (S3TC and ATC use the same alpha blocks and pixel walk).
#include <cstddef>
#include <cstdint>

namespace dk {

struct Rgba8 {
    uint8_t r, g, b, a;
};

inline uint16_t readLittleEndian16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

inline uint32_t readLittleEndian32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
        (static_cast<uint32_t>(p[3]) << 24);
}

inline uint64_t readLittleEndian64(const uint8_t* p) {
    return static_cast<uint64_t>(readLittleEndian32(p)) | (static_cast<uint64_t>(readLittleEndian32(p + 4)) << 32);
}

// (2a + b) x 21 / 64 per channel: a third of the way from a to b, rounded down as the formats do.
inline Rgba8 mixThirds(const Rgba8& a, const Rgba8& b) {
    auto mix = [](int x, int y) { return static_cast<uint8_t>((2 * x + y) * 21 / 64); };
    return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), 255};
}

inline Rgba8 average(const Rgba8& a, const Rgba8& b) {
    return {static_cast<uint8_t>((a.r + b.r) / 2), static_cast<uint8_t>((a.g + b.g) / 2),
            static_cast<uint8_t>((a.b + b.b) / 2), 255};
}

// Sixteen 4-bit alphas, lowest first, each times 17.
inline void explicitAlpha(const uint8_t* block, uint8_t alpha[16]) {
    const uint64_t bits = readLittleEndian64(block);
    for (int i = 0; i < 16; ++i) alpha[i] = static_cast<uint8_t>(((bits >> (4 * i)) & 0xF) * 17);
}

// Two 8-bit endpoints and sixteen 3-bit indices: eight interpolated values when a0 > a1, otherwise
// six plus 0 and 255; interpolations rounded down.
inline void interpolatedAlpha(const uint8_t* block, uint8_t alpha[16]) {
    const int a0 = block[0];
    const int a1 = block[1];
    int table[8] = {a0, a1};
    if (a0 > a1) {
        for (int i = 1; i <= 6; ++i) table[i + 1] = ((7 - i) * a0 + i * a1) / 7;
    } else {
        for (int i = 1; i <= 4; ++i) table[i + 1] = ((5 - i) * a0 + i * a1) / 5;
        table[6] = 0;
        table[7] = 255;
    }
    const uint64_t bits = readLittleEndian64(block) >> 16;
    for (int i = 0; i < 16; ++i) alpha[i] = static_cast<uint8_t>(table[(bits >> (3 * i)) & 7]);
}

inline void writePixel(uint8_t* dst, int width, int x, int y, const Rgba8& p) {
    uint8_t* out = dst + (static_cast<size_t>(y) * width + x) * 4;
    out[0] = p.r;
    out[1] = p.g;
    out[2] = p.b;
    out[3] = p.a;
}

// What precedes the eight colour bytes of a block.
enum class BlockAlpha { None, Explicit, Interpolated };

// Decodes the whole 4x4 blocks of a width x height image into RGBA rows at dst. A block is its colour
// part (two endpoints, then sixteen 2-bit indices) after eight alpha bytes unless alpha is None;
// palette(colour, out) fills the block's four colours. False when src holds fewer bytes than the
// blocks need.
template <typename PaletteFn>
bool decodeColourBlocks(const uint8_t* src, size_t srcLength, uint8_t* dst, int width, int height, BlockAlpha alphaKind,
                        PaletteFn&& palette) {
    const size_t blockBytes = alphaKind == BlockAlpha::None ? 8 : 16;
    const int blocksWide = width / 4;
    const int blocksHigh = height / 4;
    if (static_cast<size_t>(blocksWide) * blocksHigh * blockBytes > srcLength) return false;

    const uint8_t* block = src;
    for (int by = 0; by < blocksHigh; ++by) {
        for (int bx = 0; bx < blocksWide; ++bx, block += blockBytes) {
            uint8_t alpha[16];
            const uint8_t* colour = block;
            if (alphaKind == BlockAlpha::Explicit) {
                explicitAlpha(block, alpha);
                colour = block + 8;
            } else if (alphaKind == BlockAlpha::Interpolated) {
                interpolatedAlpha(block, alpha);
                colour = block + 8;
            }
            Rgba8 colours[4];
            palette(colour, colours);
            const uint32_t indices = readLittleEndian32(colour + 4);
            for (int i = 0; i < 16; ++i) {
                Rgba8 p = colours[(indices >> (2 * i)) & 3];
                if (alphaKind != BlockAlpha::None) p.a = alpha[i];
                writePixel(dst, width, bx * 4 + (i & 3), by * 4 + (i >> 2), p);
            }
        }
    }
    return true;
}

}  // namespace dk
