/*
 * Exercises dk::decodeS3TC on hand-built blocks, decoding each into a 4 × 4 RGBA buffer and
 * reading one pixel. The block builders write the same index for all 16 pixels, so pixel (1, 2)
 * stands for the whole block. Further tests check DXT3 and DXT5 alpha, the placement of
 * neighbouring blocks in a wider image, and the size and variant checks that dk::decodeS3TC shares
 * with dk::decodeATITC. Every refused call must leave the output buffer as it was.
 */
#include "engine/renderer/images/S3TCDecoder.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "engine/renderer/images/ATITCDecoder.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Pixel = std::array<uint8_t, 4>;

// Output rows are width × 4 bytes; the offset is computed in size_t so it cannot overflow int.
Pixel pixelAt(const Bytes& rgba, int width, int x, int y) {
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// One colour block: endpoints and the same 2-bit index for all 16 pixels.
Bytes colourBlock(uint16_t c0, uint16_t c1, int index) {
    uint32_t indices = 0;
    // Pixel i takes bits 2i and 2i+1, so index 3 fills all 32 bits.
    for (int i = 0; i < 16; ++i) indices |= static_cast<uint32_t>(index) << (2 * i);
    // Little-endian layout: c0 low byte first, then c1, then the four index bytes.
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
    // EXPECT rather than ASSERT, because a helper that returns a value cannot use ASSERT; a failed
    // decode still shows up as a wrong pixel.
    EXPECT_TRUE(dk::decodeS3TC(block.data(), block.size(), out.data(), 4, 4, variant));
    return pixelAt(out, 4, 1, 2);
}

// c0 > c1 selects four-colour mode; c0 ≤ c1, including equal endpoints, selects three colours with
// index 3 as transparent black. The "third" case expects two thirds of c0, computed as ×21/64: red
// is 496 × 21 / 64 = 162. The three-colour midpoint halves white: 248 / 2 = 124 and 255 / 2 = 127.
TEST(S3TCDecoder, Dxt1Colours) {
    struct Case {
        const char* name;
        uint16_t c0, c1;
        int index;
        Pixel expected;
    };
    const Case cases[] = {
        {"pure red widens to 248", 0xF800, 0x0000, 0, {248, 0, 0, 255}},
        {"pure green widens to 255", 0x07E0, 0x0000, 0, {0, 255, 0, 255}},
        {"pure blue widens to 248", 0x001F, 0x0000, 0, {0, 0, 248, 255}},
        {"second endpoint", 0xF800, 0x001F, 1, {0, 0, 248, 255}},
        {"four-colour third", 0xFFFF, 0x0000, 2, {(2 * 248) * 21 / 64, (2 * 255) * 21 / 64, (2 * 248) * 21 / 64, 255}},
        {"four-colour fourth", 0xFFFF, 0x0000, 3, {248 * 21 / 64, 255 * 21 / 64, 248 * 21 / 64, 255}},
        {"three-colour midpoint", 0x0000, 0xFFFF, 2, {124, 127, 124, 255}},
        {"three-colour transparent", 0x0000, 0xFFFF, 3, {0, 0, 0, 0}},
        {"equal endpoints: midpoint is c0", 0xF800, 0xF800, 2, {248, 0, 0, 255}},
        {"equal endpoints: transparent black", 0xF800, 0xF800, 3, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decodeOne(colourBlock(c.c0, c.c1, c.index), dk::S3TC_DXT1), c.expected) << c.name;
    }
}

// The 8 alpha bytes hold one nibble per pixel, scaled by 17: 8 gives 136 and 15 gives 255.
TEST(S3TCDecoder, Dxt3NibblesTimes17) {
    struct Case {
        uint8_t nibble;
        uint8_t alpha;
    };
    for (const Case& c : {Case{15, 255}, Case{1, 17}, Case{0, 0}, Case{8, 136}}) {
        // Each byte repeats the nibble in both halves, so all 16 pixels share one alpha.
        Bytes block(8, static_cast<uint8_t>(c.nibble | (c.nibble << 4)));
        // Index 1 with these endpoints is white in either colour mode, so the expected RGB does
        // not depend on the mode the decoder picks.
        const Bytes colour = colourBlock(0x0000, 0xFFFF, 1);  // white, also in four-colour mode
        block.insert(block.end(), colour.begin(), colour.end());
        EXPECT_EQ(decodeOne(block, dk::S3TC_DXT3), (Pixel{248, 255, 248, c.alpha})) << int(c.nibble);
    }
}

Bytes dxt5Block(uint8_t a0, uint8_t a1, int index) {
    uint64_t bits = 0;
    // Sixteen 3-bit indices fill 48 bits, stored little-endian in the six bytes after the two
    // alpha endpoints.
    for (int i = 0; i < 16; ++i) bits |= static_cast<uint64_t>(index) << (3 * i);
    Bytes block = {a0, a1};
    for (int i = 0; i < 6; ++i) block.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    const Bytes colour = colourBlock(0xFFFF, 0x0000, 0);
    block.insert(block.end(), colour.begin(), colour.end());
    return block;
}

// With a0 > a1 the palette interpolates in sevenths: 200/100 at index 2 gives (1200 + 100) / 7 =
// 185. With a0 ≤ a1, equal endpoints included, it interpolates in fifths, and index 6 is 0 and
// index 7 is 255.
TEST(S3TCDecoder, Dxt5AlphaPalette) {
    struct Case {
        uint8_t a0, a1;
        int index;
        uint8_t alpha;
    };
    const Case cases[] = {
        {128, 128, 7, 255},
        {128, 128, 6, 0},
        {128, 128, 0, 128},
        {200, 100, 0, 200},
        {200, 100, 1, 100},
        {200, 100, 2, (6 * 200 + 100) / 7},
        {200, 100, 7, (200 + 6 * 100) / 7},
        {100, 200, 2, (4 * 100 + 200) / 5},
        {100, 200, 5, (100 + 4 * 200) / 5},
        {100, 200, 6, 0},
        {100, 200, 7, 255},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decodeOne(dxt5Block(c.a0, c.a1, c.index), dk::S3TC_DXT5)[3], c.alpha)
            << int(c.a0) << "/" << int(c.a1) << " index " << c.index;
    }
}

// In an 8 × 4 image the first block covers x 0–3 and the second x 4–7, so (3, 3) must be red and
// (4, 0) blue.
TEST(S3TCDecoder, BlocksLandInTheirPlaceRowByRow) {
    // 8 x 4: two blocks side by side, red then blue.
    Bytes data = colourBlock(0xF800, 0xF800, 0);
    const Bytes blue = colourBlock(0x001F, 0x001F, 0);
    data.insert(data.end(), blue.begin(), blue.end());
    Bytes out(8 * 4 * 4, 0);
    ASSERT_TRUE(dk::decodeS3TC(data.data(), data.size(), out.data(), 8, 4, dk::S3TC_DXT1));
    EXPECT_EQ(pixelAt(out, 8, 3, 3), (Pixel{248, 0, 0, 255}));
    EXPECT_EQ(pixelAt(out, 8, 4, 0), (Pixel{0, 0, 248, 255}));
}

// Both block decoders share the walk: partial blocks are not written, and short or senseless input is
// refused without touching the output.
TEST(BlockDecoders, RefuseWhatTheSizeDoesNotCover) {
    using Decoder = bool (*)(const uint8_t*, size_t, uint8_t*, int, int, int);
    const Decoder decoders[] = {dk::decodeS3TC, dk::decodeATITC};
    const Bytes block16(16, 0x5A);
    for (Decoder decode : decoders) {
        Bytes out(8 * 8 * 4, 0xCD);
        // A 2 x 2 level has no whole block: success, buffer untouched.
        EXPECT_TRUE(decode(block16.data(), block16.size(), out.data(), 2, 2, 1));
        EXPECT_EQ(out, Bytes(out.size(), 0xCD));

        // 8 × 8 needs four 16-byte blocks, 64 bytes, and only one is given.
        EXPECT_FALSE(decode(block16.data(), block16.size(), out.data(), 8, 8, 1));  // needs 4 blocks
        EXPECT_FALSE(decode(block16.data(), 15, out.data(), 4, 4, 3));  // needs 16 bytes
        EXPECT_FALSE(decode(block16.data(), block16.size(), out.data(), 0, 4, 1));
        EXPECT_FALSE(decode(block16.data(), block16.size(), out.data(), 4, -4, 1));
        // Variant 2 is refused even though the size would cover a block.
        EXPECT_FALSE(decode(block16.data(), block16.size(), out.data(), 4, 4, 2));  // no such variant
        EXPECT_EQ(out, Bytes(out.size(), 0xCD));
    }
}

}  // namespace
