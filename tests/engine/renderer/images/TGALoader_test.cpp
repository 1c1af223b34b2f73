/*
 * Builds TGA files in memory from an 18-byte header and pixel bytes, then checks what dk::loadTGA
 * returns: the status, the pixel order, the row order and the dimensions. Failures still return an
 * object that carries a status. Only null input gives nullptr. kAnyPixels passes SIZE_MAX as the
 * pixel limit, so only the last test bounds the pixel count.
 */
#include "engine/renderer/images/TGALoader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

constexpr size_t kAnyPixels = SIZE_MAX;

// Byte 2 is the image type, 12–15 hold width and height as little-endian 16-bit values, 16 is the
// depth and 17 the descriptor. All other bytes are zero, so there is no ID field and no colour
// map.
Bytes tgaHeader(int type, int width, int height, int depth, int descriptor = 0) {
    Bytes h(18, 0);
    h[2] = static_cast<uint8_t>(type);
    h[12] = static_cast<uint8_t>(width);
    h[13] = static_cast<uint8_t>(width >> 8);
    h[14] = static_cast<uint8_t>(height);
    h[15] = static_cast<uint8_t>(height >> 8);
    h[16] = static_cast<uint8_t>(depth);
    h[17] = static_cast<uint8_t>(descriptor);
    return h;
}

Bytes concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// 24- and 32-bit pixels are stored BGR(A) and come back with red and blue swapped. 16-bit and grey
// pixels are copied as they are.
TEST(TGALoader, RawPixelsComeBackInRgbOrder) {
    struct Case {
        const char* name;
        int type;
        int depth;
        Bytes pixel;
        Bytes expected;
    };
    const Case cases[] = {
        {"32-bit", 2, 32, {10, 20, 30, 40}, {30, 20, 10, 40}},
        {"24-bit", 2, 24, {10, 20, 30}, {30, 20, 10}},
        {"16-bit copied unchanged", 2, 16, {10, 20}, {10, 20}},
        {"grey", 3, 8, {99}, {99}},
    };
    for (const Case& c : cases) {
        const auto tga =
            dk::loadTGA(concat(tgaHeader(c.type, 1, 1, c.depth), c.pixel).data(), 18 + c.pixel.size(), kAnyPixels);
        ASSERT_NE(tga, nullptr);
        ASSERT_EQ(tga->status, dk::TGA_OK) << c.name;
        EXPECT_EQ(Bytes(tga->imageData.get(), tga->imageData.get() + c.expected.size()), c.expected) << c.name;
        EXPECT_EQ(tga->width, 1);
        EXPECT_EQ(tga->pixelDepth, c.depth);
    }
}

TEST(TGALoader, TopDownDescriptorReversesTheRows) {
    const Bytes rows = {1, 2, 3, 4, 5, 6};  // 2 x 3 grey: rows (1 2) (3 4) (5 6)
    // Descriptor 0x20 marks top-down rows. The loader reverses them, so the result starts with the
    // bottom row (5 6), and flipped stays 0 in both cases.
    for (int descriptor : {0x00, 0x20}) {
        const Bytes file = concat(tgaHeader(3, 2, 3, 8, descriptor), rows);
        const auto tga = dk::loadTGA(file.data(), file.size(), kAnyPixels);
        ASSERT_EQ(tga->status, dk::TGA_OK);
        const Bytes expected = descriptor ? Bytes{5, 6, 3, 4, 1, 2} : rows;
        EXPECT_EQ(Bytes(tga->imageData.get(), tga->imageData.get() + 6), expected) << descriptor;
        EXPECT_EQ(tga->flipped, 0);
    }
}

TEST(TGALoader, RunLengthPackets) {
    // 5 pixels of 24 bits: a run of 3 (1, 2, 3), then 2 literals.
    const Bytes data = {0x82, 1, 2, 3, 0x01, 7, 8, 9, 10, 11, 12};
    const Bytes file = concat(tgaHeader(10, 5, 1, 24), data);
    const auto tga = dk::loadTGA(file.data(), file.size(), kAnyPixels);
    ASSERT_EQ(tga->status, dk::TGA_OK);
    const Bytes expected = {3, 2, 1, 3, 2, 1, 3, 2, 1, 9, 8, 7, 12, 11, 10};
    EXPECT_EQ(Bytes(tga->imageData.get(), tga->imageData.get() + expected.size()), expected);
}

TEST(TGALoader, RunLengthStreamEndingEarlyIsZeroFilledAndReported) {
    // The literal packet 0x02 asks for 3 pixels, 9 bytes, but only 2 remain. The last 3 pixels
    // come back as zeros with a failing status, and the data is still returned.
    const Bytes data = {0x81, 1, 2, 3, 0x02, 7, 8};  // 2 pixels, then a literal packet cut short
    const Bytes file = concat(tgaHeader(10, 5, 1, 24), data);
    const auto tga = dk::loadTGA(file.data(), file.size(), kAnyPixels);
    ASSERT_NE(tga, nullptr);
    EXPECT_NE(tga->status, dk::TGA_OK);
    ASSERT_NE(tga->imageData.get(), nullptr);
    const Bytes expected = {3, 2, 1, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Bytes(tga->imageData.get(), tga->imageData.get() + expected.size()), expected);
}

TEST(TGALoader, StatusForUnusableInput) {
    struct Case {
        const char* name;
        Bytes file;
        int32_t status;
    };
    // "negative height" writes 0xFFFF, which is -1 when read as a signed 16-bit value. The
    // run-length case would need 32767² × 4 bytes from a 10-byte stream.
    const Case cases[] = {
        {"17 bytes", Bytes(17, 0), dk::TGA_ERROR_MEMORY},
        {"colour-mapped", concat(tgaHeader(1, 1, 1, 8), {0}), dk::TGA_ERROR_INDEXED_COLOR},
        {"type 9", concat(tgaHeader(9, 1, 1, 8), {0}), dk::TGA_ERROR_COMPRESSED_FILE},
        {"type 0", tgaHeader(0, 1, 1, 8), dk::TGA_ERROR_COMPRESSED_FILE},
        {"raw data short", concat(tgaHeader(2, 2, 2, 32), Bytes(15, 1)), dk::TGA_ERROR_READING_FILE},
        {"zero width", tgaHeader(2, 0, 4, 32), dk::TGA_ERROR_MEMORY},
        {"negative height", tgaHeader(2, 4, 0xFFFF, 32), dk::TGA_ERROR_MEMORY},
        {"depth 12", concat(tgaHeader(2, 1, 1, 12), Bytes(4, 0)), dk::TGA_ERROR_COMPRESSED_FILE},
        // 32767 x 32767 run-length pixels cannot come out of 10 bytes: refused before allocating.
        {"run-length claiming too much", concat(tgaHeader(10, 32767, 32767, 32), Bytes(10, 0xFF)),
         dk::TGA_ERROR_READING_FILE},
    };
    for (const Case& c : cases) {
        const auto tga = dk::loadTGA(c.file.data(), c.file.size(), kAnyPixels);
        ASSERT_NE(tga, nullptr) << c.name;
        EXPECT_EQ(tga->status, c.status) << c.name;
    }
    // Null data is the one input that yields no object at all.
    EXPECT_EQ(dk::loadTGA(nullptr, 100, kAnyPixels), nullptr);
}

TEST(TGALoader, MorePixelsThanTheCallerTakesAreRefusedBeforeAllocating) {
    const Bytes file = concat(tgaHeader(3, 3, 3, 8), Bytes(9, 7));
    // 3 × 3 = 9 pixels against a limit of 8 is refused. The limit is inclusive, since 9 is
    // accepted below.
    const auto over = dk::loadTGA(file.data(), file.size(), 8);
    ASSERT_NE(over, nullptr);
    EXPECT_EQ(over->status, dk::TGA_ERROR_TOO_LARGE);
    EXPECT_EQ(over->imageData.get(), nullptr);
    EXPECT_EQ(over->width, 3) << "the declared size stays for the caller to report";
    const auto within = dk::loadTGA(file.data(), file.size(), 9);
    ASSERT_NE(within, nullptr);
    EXPECT_EQ(within->status, dk::TGA_OK);
}

}  // namespace
