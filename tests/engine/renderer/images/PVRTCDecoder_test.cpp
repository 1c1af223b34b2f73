#include "engine/renderer/images/PVRTCDecoder.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using Pixel = std::array<uint8_t, 4>;

// Opaque colour A (5, 5, 4 bits) and opaque colour B (5, 5, 5 bits); bit 0 of the word is the mode.
uint32_t colourWord(int ra, int ga, int ba4, int rb, int gb, int bb, bool modeFlag) {
    const uint32_t a = 0x8000u | (ra << 10) | (ga << 5) | (ba4 << 1) | (modeFlag ? 1u : 0u);
    const uint32_t b = 0x8000u | (rb << 10) | (gb << 5) | bb;
    return a | (b << 16);
}

void putBlock(Bytes& data, size_t address, uint32_t modulation, uint32_t colour) {
    for (int i = 0; i < 4; ++i) {
        data[address * 8 + i] = static_cast<uint8_t>(modulation >> (8 * i));
        data[address * 8 + 4 + i] = static_cast<uint8_t>(colour >> (8 * i));
    }
}

Pixel pixelAt(const Bytes& rgba, int width, int x, int y) {
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// Every block black as colour A and white as colour B, with one modulation word.
Bytes uniformBlocks(int count, uint32_t modulation, bool modeFlag) {
    Bytes data(static_cast<size_t>(count) * 8);
    for (int i = 0; i < count; ++i) putBlock(data, i, modulation, colourWord(0, 0, 0, 31, 31, 31, modeFlag));
    return data;
}

TEST(PVRTCDecoder, FourBitModulationBlendsBetweenTheColours) {
    struct Case {
        const char* name;
        uint32_t modulation;
        bool punchThroughMode;
        Pixel expected;
    };
    const Case cases[] = {
        {"all A", 0x00000000u, false, {0, 0, 0, 255}},
        {"all B", 0xFFFFFFFFu, false, {255, 255, 255, 255}},
        {"3/8 of B", 0x55555555u, false, {96, 96, 96, 255}},
        {"5/8 of B", 0xAAAAAAAAu, false, {159, 159, 159, 255}},
        {"punch-through half", 0x55555555u, true, {128, 128, 128, 255}},
        {"punch-through transparent", 0xAAAAAAAAu, true, {128, 128, 128, 0}},
    };
    for (const Case& c : cases) {
        const Bytes data = uniformBlocks(4, c.modulation, c.punchThroughMode);
        Bytes out(8 * 8 * 4, 0);
        ASSERT_TRUE(dk::decodePVRTC(data.data(), data.size(), 8, 8, out.data(), false)) << c.name;
        EXPECT_EQ(pixelAt(out, 8, 5, 3), c.expected) << c.name;
    }
}

TEST(PVRTCDecoder, TwoBitModes) {
    {
        // Mode flag clear: one bit per pixel.
        const Bytes data = uniformBlocks(4, 0xFFFFFFFFu, false);
        Bytes out(16 * 8 * 4, 0);
        ASSERT_TRUE(dk::decodePVRTC(data.data(), data.size(), 16, 8, out.data(), true));
        EXPECT_EQ(pixelAt(out, 16, 9, 6), (Pixel{255, 255, 255, 255}));
    }
    {
        // Mode flag set: stored pixels on a checkerboard, the others averaged from their neighbours.
        const Bytes data = uniformBlocks(4, 0xFFFFFFFEu, true);  // index 0 of each block is 2 (5/8), rest 3 (8/8)
        Bytes out(16 * 8 * 4, 0);
        ASSERT_TRUE(dk::decodePVRTC(data.data(), data.size(), 16, 8, out.data(), true));
        EXPECT_EQ(pixelAt(out, 16, 2, 2), (Pixel{255, 255, 255, 255}));  // stored, weight 8
        EXPECT_EQ(pixelAt(out, 16, 0, 0)[0], 159);  // stored, weight 5
        EXPECT_EQ(pixelAt(out, 16, 3, 2)[0], 255);  // interpolated from four 8s
        // Neighbours 5, 8, 8, 8 (the one above wraps to the bottom row): (29 + 2) / 4 = 7 -> 255 x 7/8.
        EXPECT_EQ(pixelAt(out, 16, 1, 0)[0], (255 * 7 + 4) / 8);
    }
}

// At a block's centre the upscaled colour is that block's own, which exposes where each block is read.
TEST(PVRTCDecoder, BlocksAreReadInMortonOrder) {
    const int blocksX = 4;
    const int blocksY = 2;
    Bytes data(blocksX * blocksY * 8);
    for (int address = 0; address < blocksX * blocksY; ++address) {
        putBlock(data, address, 0, colourWord(address * 4, 31 - address * 4, 0, 0, 0, 0, false));
    }
    Bytes out(16 * 8 * 4, 0);
    ASSERT_TRUE(dk::decodePVRTC(data.data(), data.size(), 16, 8, out.data(), false));
    // 4 x 2 blocks: one interleaved bit (y below x), then the rest of x.
    const int expectedAddress[2][4] = {{0, 2, 4, 6}, {1, 3, 5, 7}};
    for (int by = 0; by < blocksY; ++by) {
        for (int bx = 0; bx < blocksX; ++bx) {
            const int address = expectedAddress[by][bx];
            const int red5 = address * 4;
            const int green5 = 31 - address * 4;
            const Pixel p = pixelAt(out, 16, bx * 4 + 2, by * 4 + 2);
            EXPECT_EQ(p[0], (red5 << 3) | (red5 >> 2)) << bx << "," << by;
            EXPECT_EQ(p[1], (green5 << 3) | (green5 >> 2)) << bx << "," << by;
        }
    }
}

TEST(PVRTCDecoder, SmallImagesUseTheTwoByTwoBlockMinimum) {
    const Bytes data = uniformBlocks(4, 0xFFFFFFFFu, false);
    Bytes out(4 * 4 * 4, 0);
    EXPECT_TRUE(dk::decodePVRTC(data.data(), data.size(), 4, 4, out.data(), false));
    EXPECT_EQ(pixelAt(out, 4, 3, 3), (Pixel{255, 255, 255, 255}));
    EXPECT_FALSE(dk::decodePVRTC(data.data(), 31, 4, 4, out.data(), false));  // four blocks are 32 bytes
}

TEST(PVRTCDecoder, RefusesSizesItCannotCover) {
    const Bytes data(4096, 0);
    Bytes out(64 * 64 * 4, 0x42);
    EXPECT_FALSE(dk::decodePVRTC(data.data(), data.size(), 0, 8, out.data(), false));
    EXPECT_FALSE(dk::decodePVRTC(data.data(), data.size(), 8, -8, out.data(), true));
    EXPECT_FALSE(dk::decodePVRTC(data.data(), data.size(), 10, 8, out.data(), false));  // not whole blocks
    EXPECT_FALSE(dk::decodePVRTC(data.data(), data.size(), 12, 12, out.data(), false));  // 3 x 3 blocks
    EXPECT_FALSE(dk::decodePVRTC(data.data(), 64 * 8 - 1, 32, 32, out.data(), false));  // one byte short
    EXPECT_EQ(out, Bytes(out.size(), 0x42));
}

}  // namespace
