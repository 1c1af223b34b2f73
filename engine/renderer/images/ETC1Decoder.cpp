/*
 * Reads PKM headers and decodes ETC1 blocks into packed RGB or RGB565 rows. Each 8-byte block is
 * read as two big-endian 32-bit words. The high word holds the two base colours (individual 4-bit,
 * or differential 5-bit plus a 3-bit offset), two table codewords and the diff and flip bits; the
 * low word holds each pixel's modifier bits. decodeETC1 walks the blocks row by row, decodes each
 * into a 4 x 4 tile and copies only the pixels inside the image, so in a 6 x 6 image the edge
 * blocks contribute two columns or rows.
 */
#include "engine/renderer/images/ETC1Decoder.h"

#include <algorithm>
#include <cstring>

namespace dk {

namespace {

// PKM header fields are big-endian, unlike the little-endian readers of the other block decoders.
uint16_t readBigEndian16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

// Modifier pairs of the codeword tables.
constexpr int kModifiers[8][2] = {{2, 8}, {5, 17}, {9, 29}, {13, 42}, {18, 60}, {24, 80}, {33, 106}, {47, 183}};

uint8_t clampByte(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

// Copies the top bits into the vacated low bits: expand4(15) and expand5(31) are 255, and
// expand5(16) is 132.
int expand4(int v) { return (v << 4) | v; }
int expand5(int v) { return (v << 3) | (v >> 2); }

// Reads a 3-bit two's-complement value: 7 is -1, 4 is -4 and 3 stays 3.
int signed3(int v) { return v >= 4 ? v - 8 : v; }

// One 8-byte block into a 4 x 4 RGB tile (tile[y][x][channel]).
void decodeBlock(const uint8_t* block, uint8_t tile[4][4][3]) {
    const uint32_t high = (static_cast<uint32_t>(block[0]) << 24) | (static_cast<uint32_t>(block[1]) << 16) |
        (static_cast<uint32_t>(block[2]) << 8) | block[3];
    const uint32_t low = (static_cast<uint32_t>(block[4]) << 24) | (static_cast<uint32_t>(block[5]) << 16) |
        (static_cast<uint32_t>(block[6]) << 8) | block[7];
    // Bit 1 selects differential mode; bit 0 changes the split between the two subblocks from
    // left/right to top/bottom.
    const bool differential = (high & 2) != 0;
    const bool flip = (high & 1) != 0;
    int base[2][3];
    if (differential) {
        for (int c = 0; c < 3; ++c) {
            const int shift = 27 - 8 * c;  // red at bits 31-27, green 23-19, blue 15-11
            const int first = (high >> shift) & 0x1F;
            // The second colour is the first plus a signed offset, clamped to 0..31: 30 with
            // offset 3 gives 31, and 1 with offset -4 gives 0.
            const int second = std::clamp(first + signed3((high >> (shift - 3)) & 7), 0, 31);
            base[0][c] = expand5(first);
            base[1][c] = expand5(second);
        }
    } else {
        for (int c = 0; c < 3; ++c) {
            const int shift = 28 - 8 * c;  // red at bits 31-28 and 27-24, and so on
            base[0][c] = expand4((high >> shift) & 0xF);
            base[1][c] = expand4((high >> (shift - 4)) & 0xF);
        }
    }
    // The codeword of subblock 0 is in bits 7-5 and that of subblock 1 in bits 4-2.
    const int table[2] = {static_cast<int>((high >> 5) & 7), static_cast<int>((high >> 2) & 7)};
    for (int x = 0; x < 4; ++x) {
        for (int y = 0; y < 4; ++y) {
            const int sub = flip ? (y >= 2) : (x >= 2);
            // Pixel (x, y) takes its magnitude choice from bit 4x + y of the low word and its sign
            // from bit 4x + y + 16.
            const int bit = x * 4 + y;  // indices run down the columns
            const int lsb = (low >> bit) & 1;
            const int msb = (low >> (bit + 16)) & 1;
            const int magnitude = kModifiers[table[sub]][lsb];
            // Example: table 0 with lsb 1 and msb 1 adds -8 to each base channel, clamped to
            // 0..255.
            const int delta = msb ? -magnitude : magnitude;
            for (int c = 0; c < 3; ++c) tile[y][x][c] = clampByte(base[sub][c] + delta);
        }
    }
}

}  // namespace

bool isValidPKMHeader(const uint8_t* header) {
    // Requires the six magic bytes and zero in bytes 6 and 7.
    if (header == nullptr || std::memcmp(header, "PKM 10", 6) != 0) return false;
    if (header[6] != 0 || header[7] != 0) return false;
    const int encodedWidth = readBigEndian16(header + 8);
    const int encodedHeight = readBigEndian16(header + 10);
    const int width = readBigEndian16(header + 12);
    const int height = readBigEndian16(header + 14);
    // The encoded size rounds each dimension up to the block grid, so it may exceed the real size
    // by at most 3: a real width of 13 is accepted with encoded widths of 13 to 16.
    return encodedWidth >= width && encodedWidth - width < 4 && encodedHeight >= height && encodedHeight - height < 4;
}

// Reads the field without checking it; isValidPKMHeader is the check.
uint16_t getPKMWidth(const uint8_t* header) { return readBigEndian16(header + 12); }

uint16_t getPKMHeight(const uint8_t* header) { return readBigEndian16(header + 14); }

int decodeETC1(const uint8_t* src, size_t srcLength, uint8_t* dst, int width, int height, int pixelSize, int stride) {
    // Returns 0 on success and -1 for any refused argument.
    if (pixelSize != 2 && pixelSize != 3) return -1;
    if (src == nullptr || dst == nullptr || width <= 0 || height <= 0) return -1;
    // Widened to 64 bits so that width x pixelSize cannot overflow int in the stride check.
    if (static_cast<int64_t>(stride) < static_cast<int64_t>(width) * pixelSize) return -1;
    // Partial blocks count: a width of 6 needs 2 blocks across, so a 6 x 6 image needs 4 blocks,
    // or 32 bytes.
    const int blocksWide = (width + 3) / 4;
    const int blocksHigh = (height + 3) / 4;
    if (static_cast<size_t>(blocksWide) * blocksHigh * 8 > srcLength) return -1;

    uint8_t tile[4][4][3];
    const uint8_t* block = src;
    for (int by = 0; by < blocksHigh; ++by) {
        // Rows of the last block row that fall below the image are not written.
        const int rows = std::min(4, height - by * 4);
        for (int bx = 0; bx < blocksWide; ++bx, block += 8) {
            decodeBlock(block, tile);
            const int columns = std::min(4, width - bx * 4);
            for (int y = 0; y < rows; ++y) {
                // Each output row starts at its block's first column; stride separates the rows
                // and may include padding.
                uint8_t* out = dst + static_cast<size_t>(by * 4 + y) * stride + static_cast<size_t>(bx) * 4 * pixelSize;
                for (int x = 0; x < columns; ++x) {
                    const uint8_t* p = tile[y][x];
                    if (pixelSize == 3) {
                        out[0] = p[0];
                        out[1] = p[1];
                        out[2] = p[2];
                        out += 3;
                    } else {
                        // Packs RGB565 with the low byte first: the low byte holds green's low
                        // three bits above blue's top five, and the high byte holds red's top five
                        // above green's top three.
                        out[0] = static_cast<uint8_t>(((p[1] >> 2) << 5) | (p[2] >> 3));
                        out[1] = static_cast<uint8_t>((p[0] & 0xF8) | (p[1] >> 5));
                        out += 2;
                    }
                }
            }
        }
    }
    return 0;
}

}  // namespace dk
