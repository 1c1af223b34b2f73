#include "engine/renderer/images/ATITCDecoder.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using Pixel = std::array<uint8_t, 4>;

Bytes colourBlock(uint16_t c0, uint16_t c1, int index) {
    uint32_t indices = 0;
    for (int i = 0; i < 16; ++i) indices |= static_cast<uint32_t>(index) << (2 * i);
    return {static_cast<uint8_t>(c0),
            static_cast<uint8_t>(c0 >> 8),
            static_cast<uint8_t>(c1),
            static_cast<uint8_t>(c1 >> 8),
            static_cast<uint8_t>(indices),
            static_cast<uint8_t>(indices >> 8),
            static_cast<uint8_t>(indices >> 16),
            static_cast<uint8_t>(indices >> 24)};
}

Pixel decodeOne(const Bytes& block, int variant) {
    Bytes out(4 * 4 * 4, 0);
    EXPECT_TRUE(dk::decodeATITC(block.data(), block.size(), out.data(), 4, 4, variant));
    return {out[20], out[21], out[22], out[23]};  // pixel (1, 1)
}

// c0: first byte from bits 0-4, green from bits 4-9, third byte from bits 10-14, bit 15 the mode;
// c1: bits 0-4, 5-10, 11-15.
TEST(ATITCDecoder, PalettesOfBothModes) {
    struct Case {
        const char* name;
        uint16_t c0, c1;
        int index;
        Pixel expected;
    };
    const Case cases[] = {
        {"c0 first byte", 0x001F, 0x0000, 0, {248, 4, 0, 255}},  // bit 4 also counts as green's lowest bit
        {"c0 third byte", 0x7C00, 0x0000, 0, {0, 0, 248, 255}},
        {"c0 green", 0x03E0, 0x0000, 0, {0, 0xFB, 0, 255}},
        {"c1 last", 0x0000, 0xF800, 3, {0, 0, 248, 255}},
        {"c1 green", 0x0000, 0x07E0, 3, {0, 255, 0, 255}},
        {"two thirds c0", 0x7C00, 0x0000, 1, {0, 0, (2 * 248) * 21 / 64, 255}},
        {"one third c0", 0x7C00, 0x0000, 2, {0, 0, 248 * 21 / 64, 255}},
        {"mode set: transparent black", 0xFC00, 0xF800, 0, {0, 0, 0, 0}},
        {"mode set: c0", 0xFC00, 0xF800, 2, {0, 0, 248, 255}},
        {"mode set: c1", 0xFC00, 0x001F, 3, {248, 0, 0, 255}},
        {"mode set: c0 less a quarter of c1", 0xFC00, 0xF800, 1, {0, 0, 248 - 62, 255}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeOne(colourBlock(c.c0, c.c1, c.index), dk::ATC_RGB), c.expected) << c.name;
}

// A quarter of c1 larger than c0 stops at zero in that channel and leaves the others alone.
TEST(ATITCDecoder, QuarterSubtractionClampsPerChannel) {
    // c0: third byte 8 (bits 10-14 = 1), green 0, first byte 248; c1: third byte 248, first byte 0.
    const Pixel p = decodeOne(colourBlock(0x8000 | 0x0400 | 0x000F, 0xF800, 1), dk::ATC_RGB);
    EXPECT_EQ(p[2], 0);  // 8 - 62 clamps
    EXPECT_EQ(p[0], 120);  // 120 - 0 untouched
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(p[3], 255);
}

TEST(ATITCDecoder, AlphaVariantsTakeTheirAlphaBlock) {
    Bytes explicitBlock(8, 0x11);  // every nibble 1
    const Bytes colour = colourBlock(0x7C00, 0x0000, 0);
    explicitBlock.insert(explicitBlock.end(), colour.begin(), colour.end());
    EXPECT_EQ(decodeOne(explicitBlock, dk::ATC_EXPLICIT_ALPHA), (Pixel{0, 0, 248, 17}));

    Bytes interpolated = {200, 100, 0, 0, 0, 0, 0, 0};  // index 0 everywhere: alpha 200
    interpolated.insert(interpolated.end(), colour.begin(), colour.end());
    EXPECT_EQ(decodeOne(interpolated, dk::ATC_INTERPOLATED_ALPHA), (Pixel{0, 0, 248, 200}));
}

}  // namespace
