/*
 * Builds ETC1 blocks and PKM headers byte by byte and checks what dk::decodeETC1 and the PKM
 * header functions make of them. decodeETC1 takes a pixel size (3 for RGB, 2 for RGB565) and a row
 * stride in bytes, and returns 0 on success and -1 on refusal; rgbAt reads an RGB pixel back using
 * the same stride. The decoder cases cover both block modes, the flip bit, clamping, partial edge
 * blocks and refused arguments, which must leave the output buffer unchanged. The PKM cases show
 * which encoded sizes a header may give for a real size.
 */
#include "engine/renderer/images/ETC1Decoder.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Individual-mode block: 4-bit base colours of the two halves, codeword tables, flip, and one 2-bit
// index (msb, lsb) for every pixel.
Bytes individualBlock(std::array<int, 3> first, std::array<int, 3> second, int table1, int table2, bool flip, int msb,
                      int lsb) {
    Bytes b(8);
    // The high nibble is the first half's channel and the low nibble the second's; a 4-bit value
    // is widened by repeating it, so 8 gives 0x88.
    b[0] = static_cast<uint8_t>((first[0] << 4) | second[0]);
    b[1] = static_cast<uint8_t>((first[1] << 4) | second[1]);
    b[2] = static_cast<uint8_t>((first[2] << 4) | second[2]);
    // Bits 7-5 and 4-2 pick each half's table, bit 1 (differential) stays 0, and bit 0 is the
    // flip.
    b[3] = static_cast<uint8_t>((table1 << 5) | (table2 << 2) | (flip ? 1 : 0));
    // The pixel indices are split into a byte pair of most significant bits and a pair of least
    // significant bits; filling each pair with all ones or all zeros gives every pixel the same
    // index.
    b[4] = b[5] = msb ? 0xFF : 0x00;
    b[6] = b[7] = lsb ? 0xFF : 0x00;
    return b;
}

// Differential-mode block: 5-bit base and 3-bit signed offsets.
Bytes differentialBlock(std::array<int, 3> base, std::array<int, 3> delta, int table, bool flip) {
    Bytes b(8, 0);
    // The base sits in the top five bits and the offset in the low three as two's complement, so
    // -2 is stored as 6.
    for (int c = 0; c < 3; ++c) b[c] = static_cast<uint8_t>((base[c] << 3) | (delta[c] & 7));
    // Both halves use the same table, and bit 1 set selects differential mode; the index bytes
    // stay zero, so every pixel takes the table's first, positive modifier.
    b[3] = static_cast<uint8_t>((table << 5) | (table << 2) | 2 | (flip ? 1 : 0));
    return b;
}

std::array<uint8_t, 3> rgbAt(const Bytes& out, int stride, int x, int y) {
    // The stride is in bytes: a row starts at y x stride and each pixel lies 3 bytes after the one
    // before it.
    const uint8_t* p = &out[static_cast<size_t>(y) * stride + x * 3];
    return {p[0], p[1], p[2]};
}

TEST(ETC1Decoder, IndividualModeModifiers) {
    struct Case {
        int msb, lsb;
        int delta;
    };
    // Base 0x88 everywhere, table 0 (2, 8).
    for (const Case& c : {Case{0, 0, 2}, Case{0, 1, 8}, Case{1, 0, -2}, Case{1, 1, -8}}) {
        const Bytes block = individualBlock({8, 8, 8}, {8, 8, 8}, 0, 0, false, c.msb, c.lsb);
        Bytes out(4 * 4 * 3);
        // Pixel size 3 and a 12-byte stride, exactly four pixels per row.
        ASSERT_EQ(dk::decodeETC1(block.data(), block.size(), out.data(), 4, 4, 3, 12), 0);
        const uint8_t v = static_cast<uint8_t>(0x88 + c.delta);
        // A pixel far from the first one shows that the index applies to every pixel.
        EXPECT_EQ(rgbAt(out, 12, 2, 3), (std::array<uint8_t, 3>{v, v, v})) << c.msb << c.lsb;
    }
}

TEST(ETC1Decoder, HalvesFollowTheFlipBit) {
    // Left/top half red-ish (0xF0 base), other half blue-ish; table 7 (47, 183) clamps.
    for (bool flip : {false, true}) {
        const Bytes block = individualBlock({15, 0, 0}, {0, 0, 15}, 0, 0, flip, 0, 0);
        Bytes out(4 * 4 * 3);
        ASSERT_EQ(dk::decodeETC1(block.data(), block.size(), out.data(), 4, 4, 3, 12), 0);
        // 0xFF + 2 clamps to 255, and 0 + 2 gives 2.
        EXPECT_EQ(rgbAt(out, 12, 0, 0), (std::array<uint8_t, 3>{255, 2, 2}));
        // (3, 0) is in the second half only without flip; (0, 3) only with flip.
        EXPECT_EQ(rgbAt(out, 12, 3, 0)[2], flip ? 2 : 255);
        EXPECT_EQ(rgbAt(out, 12, 0, 3)[2], flip ? 255 : 2);
    }
    // Base 0xFF, 0, 0x88 plus 183: 255 + 183 clamps to 255, 0 + 183 = 183, and 136 + 183 = 319
    // clamps to 255.
    const Bytes clamped = individualBlock({15, 0, 8}, {15, 0, 8}, 7, 7, false, 0, 1);  // +183
    Bytes out(4 * 4 * 3);
    ASSERT_EQ(dk::decodeETC1(clamped.data(), clamped.size(), out.data(), 4, 4, 3, 12), 0);
    EXPECT_EQ(rgbAt(out, 12, 1, 1), (std::array<uint8_t, 3>{255, 183, 255}));
}

TEST(ETC1Decoder, DifferentialModeOffsets) {
    // Base red 16 (0x84 widened), offset -2 -> 14 (0x73); green 0 + 3 -> 3 (0x18); blue 31 + 0.
    const Bytes block = differentialBlock({16, 0, 31}, {-2, 3, 0}, 0, false);
    Bytes out(4 * 4 * 3);
    ASSERT_EQ(dk::decodeETC1(block.data(), block.size(), out.data(), 4, 4, 3, 12), 0);
    EXPECT_EQ(rgbAt(out, 12, 0, 0), (std::array<uint8_t, 3>{0x84 + 2, 2, 255}));
    EXPECT_EQ(rgbAt(out, 12, 3, 0), (std::array<uint8_t, 3>{0x73 + 2, 0x18 + 2, 255}));
}

TEST(ETC1Decoder, PartialBlocksWriteOnlyTheImage) {
    // 6 x 6 needs 2 x 2 blocks; the destination rows are wider than the image, filled with a marker.
    Bytes blocks;
    // Four identical blocks with base 0x11, filling the 2 x 2 grid of blocks.
    for (int i = 0; i < 4; ++i) {
        const Bytes b = individualBlock({1, 1, 1}, {1, 1, 1}, 0, 0, false, 0, 0);
        blocks.insert(blocks.end(), b.begin(), b.end());
    }
    const int stride = 8 * 3;
    // 8 rows of 8 pixels, more than the 6 x 6 picture, pre-filled with 0xEE so any write outside
    // the picture shows.
    Bytes out(static_cast<size_t>(stride) * 8, 0xEE);
    ASSERT_EQ(dk::decodeETC1(blocks.data(), blocks.size(), out.data(), 6, 6, 3, stride), 0);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // Inside the picture the value is base 0x11 plus the +2 modifier; outside, the marker
            // must survive.
            const uint8_t expected = (x < 6 && y < 6) ? 0x11 + 2 : 0xEE;
            EXPECT_EQ(out[static_cast<size_t>(y) * stride + x * 3], expected) << x << "," << y;
        }
    }
}

TEST(ETC1Decoder, Rgb565Output) {
    // 0xFF less 8 gives 247 in red and green, and blue stays 0.
    const Bytes block = individualBlock({15, 15, 0}, {15, 15, 0}, 0, 0, false, 1, 1);  // 255 - 8 = 247
    Bytes out(4 * 4 * 2);
    // Pixel size 2 selects RGB565; the stride is 4 x 2 = 8 bytes.
    ASSERT_EQ(dk::decodeETC1(block.data(), block.size(), out.data(), 4, 4, 2, 8), 0);
    // R 247, G 247, B 0 -> word 0xF7A0 little-endian.
    const uint16_t word = static_cast<uint16_t>(out[0] | (out[1] << 8));
    // 247 >> 3 = 30 fills the top five bits and 247 >> 2 = 61 the middle six: 0xF000 | 0x07A0.
    EXPECT_EQ(word, ((247 >> 3) << 11) | ((247 >> 2) << 5));
}

TEST(ETC1Decoder, RefusesWhatItCannotDecode) {
    const Bytes block(8, 0);
    Bytes out(64 * 3, 0x77);
    EXPECT_EQ(dk::decodeETC1(block.data(), block.size(), out.data(), 4, 4, 4, 16), -1);  // pixel size
    EXPECT_EQ(dk::decodeETC1(block.data(), block.size(), out.data(), 8, 4, 3, 24), -1);  // 2 blocks needed
    // A zero width and a negative height are refused as well.
    EXPECT_EQ(dk::decodeETC1(block.data(), block.size(), out.data(), 0, 4, 3, 12), -1);
    EXPECT_EQ(dk::decodeETC1(block.data(), block.size(), out.data(), 4, -1, 3, 12), -1);
    EXPECT_EQ(dk::decodeETC1(block.data(), block.size(), out.data(), 4, 4, 3, 11), -1);  // stride too small
    // None of the refused calls wrote to the output.
    EXPECT_EQ(out, Bytes(64 * 3, 0x77));
}

Bytes pkmHeader(int encodedWidth, int encodedHeight, int width, int height, const char* magic = "PKM 10",
                int format = 0) {
    // Six bytes of magic, a big-endian 16-bit format, then four big-endian 16-bit sizes: the
    // encoded width and height, then the real ones.
    Bytes h(16, 0);
    for (int i = 0; i < 6; ++i) h[i] = static_cast<uint8_t>(magic[i]);
    h[6] = static_cast<uint8_t>(format >> 8);
    h[7] = static_cast<uint8_t>(format);
    const int values[4] = {encodedWidth, encodedHeight, width, height};
    for (int i = 0; i < 4; ++i) {
        h[8 + 2 * i] = static_cast<uint8_t>(values[i] >> 8);
        h[9 + 2 * i] = static_cast<uint8_t>(values[i]);
    }
    return h;
}

TEST(PKMHeader, Validity) {
    struct Case {
        const char* name;
        Bytes header;
        bool valid;
    };
    // The encoded size must be the real size rounded up to a multiple of 4: 61 rounds up to 64,
    // but 60 already is a multiple of 4, so an encoded 64 is wrong for it.
    const Case cases[] = {
        {"61 wide in 64", pkmHeader(64, 64, 61, 64), true},
        {"60 wide in 64", pkmHeader(64, 64, 60, 64), false},
        {"61 high in 64", pkmHeader(64, 64, 64, 61), true},
        {"60 high in 64", pkmHeader(64, 64, 64, 60), false},
        {"wider than encoded", pkmHeader(64, 64, 65, 64), false},
        {"version 20", pkmHeader(64, 64, 64, 64, "PKM 20"), false},
        {"format 1", pkmHeader(64, 64, 64, 64, "PKM 10", 1), false},
    };
    for (const Case& c : cases) EXPECT_EQ(dk::isValidPKMHeader(c.header.data()), c.valid) << c.name;
    // 30 and 29 both round up to 32; the getters return the real size, not the encoded one.
    const Bytes h = pkmHeader(32, 32, 30, 29);
    EXPECT_EQ(dk::getPKMWidth(h.data()), 30);
    EXPECT_EQ(dk::getPKMHeight(h.data()), 29);
}

}  // namespace
