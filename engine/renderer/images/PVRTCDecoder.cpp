/*
 * Decodes PVRTC version 1 data in three passes. The first reads each block's modulation word and
 * colour word from Morton order into row-major arrays. The second builds a modulation weight from
 * 0 to 8 for every pixel of the block grid, filling interpolated two-bit pixels from their
 * neighbours. The third blends, for each output pixel, colours A and B from the four nearest
 * blocks and mixes them by that weight. Every buffer is local to the call, and dst is written only
 * after all checks pass.
 */
#include "engine/renderer/images/PVRTCDecoder.h"

#include <algorithm>
#include <vector>

#include "engine/renderer/images/BlockDecoding.h"

namespace dk {

namespace {

// Morton address of block (x, y): y's bit below x's bit, for as many bits as the smaller side has;
// the larger side's remaining bits follow.
uint32_t twiddle(uint32_t x, uint32_t y, uint32_t blocksX, uint32_t blocksY) {
    // Bits are interleaved only while both sides have them. Example: a 4 x 2 grid and block (3,
    // 1): the loop runs once, y's bit gives 1 and x's bit gives 2, so the address is 3; the rest,
    // 3 >> 1 = 1, shifted by 2, adds 4, giving 7, the last of 8 blocks.
    const uint32_t minDim = std::min(blocksX, blocksY);
    uint32_t address = 0;
    uint32_t srcBit = 1;
    uint32_t dstBit = 1;
    int shift = 0;
    while (srcBit < minDim) {
        if (y & srcBit) address |= dstBit;
        if (x & srcBit) address |= dstBit << 1;
        srcBit <<= 1;
        dstBit <<= 2;
        ++shift;
    }
    const uint32_t rest = (blocksX > blocksY ? x : y) >> shift;
    return address | (rest << (2 * shift));
}

// Repeats the top bits into the new low bits, so the largest value maps to the largest value:
// 4-bit 15 becomes 30 | 1 = 31, and 3-bit 7 becomes 28 | 3 = 31.
int expandTo5(int v, int bits) { return bits == 5 ? v : bits == 4 ? (v << 1) | (v >> 3) : (v << 2) | (v >> 1); }

// Widening to 8 bits the same way: 5-bit 31 gives 248 | 7 = 255, and 4-bit 15 gives 0xFF.
uint8_t widen5(int v) { return static_cast<uint8_t>((v << 3) | (v >> 2)); }
uint8_t widen4(int v) { return static_cast<uint8_t>((v << 4) | v); }

// Colour B: the high half of the colour word.
Rgba8 colourB(uint32_t word) {
    const uint32_t c = word >> 16;
    // Bit 15 set means opaque 5:5:5. Otherwise the colour is 4:4:4 with a 3-bit alpha at bits 12
    // to 14, doubled and widened, so the highest translucent alpha, 7, comes out as 14 widened to
    // 238, never 255.
    if (c & 0x8000) return {widen5((c >> 10) & 0x1F), widen5((c >> 5) & 0x1F), widen5(c & 0x1F), 255};
    return {widen5(expandTo5((c >> 8) & 0xF, 4)), widen5(expandTo5((c >> 4) & 0xF, 4)), widen5(expandTo5(c & 0xF, 4)),
            widen4(((c >> 12) & 7) << 1)};
}

// Colour A: the low half, whose bit 0 is the modulation mode.
Rgba8 colourA(uint32_t word) {
    const uint32_t c = word & 0xFFFF;
    if (c & 0x8000) {
        // With bit 0 taken by the mode, blue has one bit fewer than in colour B: 4 bits when
        // opaque, 3 when translucent.
        return {widen5((c >> 10) & 0x1F), widen5((c >> 5) & 0x1F), widen5(expandTo5((c >> 1) & 0xF, 4)), 255};
    }
    return {widen5(expandTo5((c >> 8) & 0xF, 4)), widen5(expandTo5((c >> 4) & 0xF, 4)),
            widen5(expandTo5((c >> 1) & 0x7, 3)), widen4(((c >> 12) & 7) << 1)};
}

// Rounds toward minus infinity, which plain division does not do for negatives: floorDiv(-2, 4) is
// -((2 + 3) / 4) = -1. Pixels before the first block centre need this.
int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Always gives 0..n-1, so wrap(-1, 4) is 3 and lookups past an edge take the opposite edge.
int wrap(int v, int n) { return ((v % n) + n) % n; }

// Weights out of 8 for the four 2-bit modulation values.
constexpr int kModulation[4] = {0, 3, 5, 8};

}  // namespace

bool decodePVRTC(const uint8_t* src, size_t srcLength, int width, int height, uint8_t* dst, bool twoBitMode) {
    if (src == nullptr || dst == nullptr || width <= 0 || height <= 0) return false;
    const int blockW = twoBitMode ? 8 : 4;
    const int blockH = 4;
    // At least 2 blocks each way. For a 2-bit image 4 pixels wide, 4 / 8 = 0, so the grid is 2
    // blocks (16 pixels) wide and only its first 4 columns are output.
    const int blocksX = std::max(2, width / blockW);
    const int blocksY = std::max(2, height / blockH);
    // Widths that are not whole blocks (PVRTC sizes are powers of two) would leave pixels uncovered.
    if (blocksX * blockW < width || blocksY * blockH < height) return false;
    const size_t blockCount = static_cast<size_t>(blocksX) * blocksY;
    // Each block takes 8 bytes: 4 of modulation, then 4 of colour.
    if (blockCount * 8 > srcLength) return false;

    std::vector<uint32_t> modWords(blockCount);
    std::vector<uint32_t> colourWords(blockCount);
    for (int by = 0; by < blocksY; ++by) {
        for (int bx = 0; bx < blocksX; ++bx) {
            // A grid that is not a power of two on each side can give addresses past the last
            // block, so each one is checked.
            const uint32_t address = twiddle(bx, by, blocksX, blocksY);
            if (address >= blockCount) return false;  // the grid is not one Morton order can address
            const size_t index = static_cast<size_t>(by) * blocksX + bx;
            modWords[index] = readLittleEndian32(src + address * 8);
            colourWords[index] = readLittleEndian32(src + address * 8 + 4);
        }
    }

    // Modulation weight (0..8) of every pixel of the block grid; -1 marks two-bit pixels whose weight
    // is interpolated from their neighbours.
    const int gridW = blocksX * blockW;
    const int gridH = blocksY * blockH;
    std::vector<int8_t> weight(static_cast<size_t>(gridW) * gridH);
    std::vector<uint8_t> punchThrough(weight.size(), 0);
    std::vector<uint8_t> interpolation(blockCount, 0);  // 0 both ways, 1 horizontal, 2 vertical
    for (int by = 0; by < blocksY; ++by) {
        for (int bx = 0; bx < blocksX; ++bx) {
            const size_t index = static_cast<size_t>(by) * blocksX + bx;
            const uint32_t mod = modWords[index];
            // Bit 0 of the colour word is colour A's mode bit, which picks how the modulation bits
            // are read.
            const bool modeFlag = (colourWords[index] & 1) != 0;
            auto at = [&](int px, int py) -> size_t {
                return static_cast<size_t>(by * blockH + py) * gridW + bx * blockW + px;
            };
            if (!twoBitMode) {
                // In 4-bit mode there are sixteen 2-bit values in row order, pixel i at (i & 3, i
                // >> 2). With the mode bit set, 0, 1, 2 and 3 give weights 0, 4, 4 and 8, and
                // value 2 also marks the pixel punch-through.
                for (int i = 0; i < 16; ++i) {
                    const int v = (mod >> (2 * i)) & 3;
                    const size_t p = at(i & 3, i >> 2);
                    if (modeFlag) {
                        weight[p] = static_cast<int8_t>(v == 0 ? 0 : v == 3 ? 8 : 4);
                        punchThrough[p] = v == 2;
                    } else {
                        weight[p] = static_cast<int8_t>(kModulation[v]);
                    }
                }
            } else if (!modeFlag) {
                // Two-bit mode with the mode bit clear gives one bit per pixel, weight 0 or 8.
                for (int i = 0; i < 32; ++i) weight[at(i & 7, i >> 3)] = ((mod >> i) & 1) ? 8 : 0;
            } else {
                // Otherwise sixteen 2-bit values fill the even squares of a checkerboard, and the
                // odd squares get -1 for the later pass. Bit 0 of the word then picks the
                // interpolation: clear averages all four neighbours, set uses bit 20 to choose
                // vertical (set) or horizontal.
                int k = 0;
                for (int py = 0; py < 4; ++py) {
                    for (int px = 0; px < 8; ++px) {
                        if (((px ^ py) & 1) == 0) {
                            weight[at(px, py)] = static_cast<int8_t>(kModulation[(mod >> (2 * k)) & 3]);
                            ++k;
                        } else {
                            weight[at(px, py)] = -1;
                        }
                    }
                }
                interpolation[index] = (mod & 1) == 0 ? 0 : ((mod >> 20) & 1) ? 2 : 1;
            }
        }
    }
    // This runs after every block is filled because a pixel's neighbours may lie in the next
    // block. Block sides and the grid are even, so a marked pixel's neighbours, even across the
    // wrap, are never marked. Example: horizontal neighbours 8 and 0, vertical 3 and 5, mode 0
    // gives (8 + 8 + 2) / 4 = 4.
    if (twoBitMode) {
        auto w = [&](int x, int y) {
            return static_cast<int>(weight[static_cast<size_t>(wrap(y, gridH)) * gridW + wrap(x, gridW)]);
        };
        for (int y = 0; y < gridH; ++y) {
            for (int x = 0; x < gridW; ++x) {
                int8_t& v = weight[static_cast<size_t>(y) * gridW + x];
                if (v >= 0) continue;
                const int mode = interpolation[static_cast<size_t>(y / blockH) * blocksX + x / blockW];
                const int h = w(x - 1, y) + w(x + 1, y);
                const int vert = w(x, y - 1) + w(x, y + 1);
                v = static_cast<int8_t>(mode == 0 ? (h + vert + 2) / 4 : mode == 1 ? (h + 1) / 2 : (vert + 1) / 2);
            }
        }
    }

    // Colours A and B are bilinearly upscaled from the four blocks whose centres surround the pixel.
    const int area = blockW * blockH;
    for (int y = 0; y < height; ++y) {
        // Shifting by half a block puts fy = 0 on a block centre. In 4-bit mode, y = 0 gives ry =
        // -2, by0 = -1 and fy = 2, so rows 0 and the last row, wrapped, each get half the weight.
        const int ry = y - blockH / 2;
        const int by0 = floorDiv(ry, blockH);
        const int fy = ry - by0 * blockH;
        const int rows[2] = {wrap(by0, blocksY), wrap(by0 + 1, blocksY)};
        for (int x = 0; x < width; ++x) {
            const int rx = x - blockW / 2;
            const int bx0 = floorDiv(rx, blockW);
            const int fx = rx - bx0 * blockW;
            const int cols[2] = {wrap(bx0, blocksX), wrap(bx0 + 1, blocksX)};
            const int weights[2][2] = {{(blockW - fx) * (blockH - fy), fx * (blockH - fy)},
                                       {(blockW - fx) * fy, fx * fy}};
            int a[4] = {0, 0, 0, 0};
            int b[4] = {0, 0, 0, 0};
            for (int j = 0; j < 2; ++j) {
                for (int i = 0; i < 2; ++i) {
                    const uint32_t word = colourWords[static_cast<size_t>(rows[j]) * blocksX + cols[i]];
                    const Rgba8 ca = colourA(word);
                    const Rgba8 cb = colourB(word);
                    const int wt = weights[j][i];
                    a[0] += ca.r * wt;
                    a[1] += ca.g * wt;
                    a[2] += ca.b * wt;
                    a[3] += ca.a * wt;
                    b[0] += cb.r * wt;
                    b[1] += cb.g * wt;
                    b[2] += cb.b * wt;
                    b[3] += cb.a * wt;
                }
            }
            // Weights are indexed with the grid's stride, which can be wider than the output
            // width.
            const size_t p = static_cast<size_t>(y) * gridW + x;
            const int m = weight[p];
            uint8_t* out = dst + (static_cast<size_t>(y) * width + x) * 4;
            for (int c = 0; c < 4; ++c) {
                // Each sum is divided by area with rounding, then A and B are mixed by m out of 8:
                // with A 100, B 200 and m 3, (500 + 600 + 4) / 8 = 138.
                const int ac = (a[c] + area / 2) / area;
                const int bc = (b[c] + area / 2) / area;
                out[c] = static_cast<uint8_t>((ac * (8 - m) + bc * m + 4) / 8);
            }
            // Punch-through clears alpha only after the mix, so the colour channels still come
            // from it.
            if (punchThrough[p]) out[3] = 0;
        }
    }
    return true;
}

}  // namespace dk
