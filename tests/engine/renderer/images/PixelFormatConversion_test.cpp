/*
 * Checks dk::convertDataToFormat one pixel at a time through a parameterised table, and
 * dk::unpackAlignmentFor through a table of rows. Each Case gives the source bytes and format, the
 * wanted format, the format the call must report and the bytes it must leave behind. The table
 * covers real conversions and cases where the call declines and reports the source format. Because
 * a declined case may hand back the input buffer itself, the test frees the output only when it is
 * a different pointer.
 */
#include "engine/renderer/images/PixelFormatConversion.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using dk::PixelFormat;
using Bytes = std::vector<uint8_t>;

// Copies the 16-bit value in the host's byte order, so the expected bytes are what a native
// uint16_t store of that packed word would leave in memory.
Bytes word(uint16_t w) {
    Bytes b(2);
    std::memcpy(b.data(), &w, 2);
    return b;
}

// result differs from wanted whenever no conversion happens: i8 to A8, a BGRA8888 request and a
// 565 source all report the source format with the bytes unchanged. Packed cases keep the top bits
// of each channel; for example 4444 from F0, 80, 10, 3F takes the high nibbles F, 8, 1, 3 to give
// 0xF813, and an RGB source gets alpha nibble F.
struct Case {
    const char* name;
    PixelFormat source;
    Bytes pixel;
    PixelFormat wanted;
    PixelFormat result;
    Bytes expected;
};

// Lets gtest name a failing parameter by its case name instead of dumping the struct's bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Conversion : public ::testing::TestWithParam<Case> {};

TEST_P(Conversion, OnePixel) {
    const Case& c = GetParam();
    unsigned char* out = nullptr;
    size_t outLen = 0;
    // The return value is checked with EXPECT so the length and bytes are still compared when only
    // the reported format is wrong.
    EXPECT_EQ(dk::convertDataToFormat(c.pixel.data(), c.pixel.size(), c.source, c.wanted, &out, &outLen), c.result);
    // ASSERT, so a wrong length stops the test before the byte comparison reads past the end of
    // out.
    ASSERT_EQ(outLen, c.expected.size());
    EXPECT_EQ(Bytes(out, out + outLen), c.expected);
    if (out != c.pixel.data()) std::free(out);
}

// Red is (299 x 255 + 500) / 1000 = 76 in luminance.
INSTANTIATE_TEST_SUITE_P(
    Table, Conversion,
    ::testing::Values(
        Case{"rgba_to_rgb",
             PixelFormat::RGBA8888,
             {10, 20, 30, 40},
             PixelFormat::RGB888,
             PixelFormat::RGB888,
             {10, 20, 30}},
        Case{"rgba_to_565",
             PixelFormat::RGBA8888,
             {255, 0, 255, 9},
             PixelFormat::RGB565,
             PixelFormat::RGB565,
             word(0xF81F)},
        Case{"rgba_to_a8", PixelFormat::RGBA8888, {1, 2, 3, 44}, PixelFormat::A8, PixelFormat::A8, {44}},
        Case{"rgba_red_to_i8", PixelFormat::RGBA8888, {255, 0, 0, 9}, PixelFormat::I8, PixelFormat::I8, {76}},
        Case{"rgba_white_to_ai88",
             PixelFormat::RGBA8888,
             {255, 255, 255, 7},
             PixelFormat::AI88,
             PixelFormat::AI88,
             {255, 7}},
        Case{"rgba_to_4444",
             PixelFormat::RGBA8888,
             {0xF0, 0x80, 0x10, 0x3F},
             PixelFormat::RGBA4444,
             PixelFormat::RGBA4444,
             word(0xF813)},
        Case{"rgba_to_5551",
             PixelFormat::RGBA8888,
             {255, 255, 0, 128},
             PixelFormat::RGB5A1,
             PixelFormat::RGB5A1,
             word(0xFFC1)},
        Case{"rgb_to_rgba",
             PixelFormat::RGB888,
             {1, 2, 3},
             PixelFormat::RGBA8888,
             PixelFormat::RGBA8888,
             {1, 2, 3, 255}},
        Case{"rgb_to_4444_low_nibble_15",
             PixelFormat::RGB888,
             {0, 0, 0},
             PixelFormat::RGBA4444,
             PixelFormat::RGBA4444,
             word(0x000F)},
        Case{"rgb_to_a8_is_luminance", PixelFormat::RGB888, {255, 0, 0}, PixelFormat::A8, PixelFormat::A8, {76}},
        Case{"rgb_to_ai88", PixelFormat::RGB888, {255, 255, 255}, PixelFormat::AI88, PixelFormat::AI88, {255, 255}},
        Case{"rgb_to_5551", PixelFormat::RGB888, {0, 0, 0}, PixelFormat::RGB5A1, PixelFormat::RGB5A1, word(0x0001)},
        Case{"i8_to_rgba", PixelFormat::I8, {90}, PixelFormat::RGBA8888, PixelFormat::RGBA8888, {90, 90, 90, 255}},
        Case{"i8_to_565", PixelFormat::I8, {255}, PixelFormat::RGB565, PixelFormat::RGB565, word(0xFFFF)},
        Case{"i8_to_a8_unchanged", PixelFormat::I8, {90}, PixelFormat::A8, PixelFormat::I8, {90}},
        Case{"ai88_to_rgba",
             PixelFormat::AI88,
             {90, 30},
             PixelFormat::RGBA8888,
             PixelFormat::RGBA8888,
             {90, 90, 90, 30}},
        Case{"ai88_to_a8", PixelFormat::AI88, {90, 30}, PixelFormat::A8, PixelFormat::A8, {30}},
        Case{"ai88_to_4444",
             PixelFormat::AI88,
             {0xFF, 0x20},
             PixelFormat::RGBA4444,
             PixelFormat::RGBA4444,
             word(0xFFF2)},
        Case{"same_format_untouched",
             PixelFormat::RGB888,
             {1, 2, 3},
             PixelFormat::RGB888,
             PixelFormat::RGB888,
             {1, 2, 3}},
        Case{"auto_untouched", PixelFormat::RGB888, {1, 2, 3}, PixelFormat::AUTO, PixelFormat::RGB888, {1, 2, 3}},
        Case{"bgra_never_produced",
             PixelFormat::RGBA8888,
             {1, 2, 3, 4},
             PixelFormat::BGRA8888,
             PixelFormat::RGBA8888,
             {1, 2, 3, 4}},
        Case{"no_converter_for_565_source",
             PixelFormat::RGB565,
             {1, 2},
             PixelFormat::RGBA8888,
             PixelFormat::RGB565,
             {1, 2}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The expected alignment is the largest of 8, 4, 2 and 1 that divides the row's byte count, bpp ×
// width / 8: 9 bytes gives 1, 12 gives 4, 32 gives 8 and 6 gives 2. A multi-level or compressed
// image gets 1 whatever its row length.
TEST(UnpackAlignment, FollowsTheRowLength) {
    struct Row {
        int bpp, width, levels;
        bool compressed;
        int alignment;
    };
    const Row rows[] = {
        {24, 3, 1, false, 1},  // 9 bytes
        {24, 4, 1, false, 4},  // 12 bytes
        {32, 8, 1, false, 8},  // 32 bytes
        {16, 3, 1, false, 2},  // 6 bytes
        {32, 8, 3, false, 1},  // several levels
        {4, 64, 1, true, 1},  // compressed
    };
    for (const Row& r : rows) {
        // The message names bpp and width, because the table rows carry no names of their own.
        EXPECT_EQ(dk::unpackAlignmentFor(r.bpp, r.width, r.levels, r.compressed), r.alignment)
            << r.bpp << " bpp x " << r.width;
    }
}

}  // namespace
