/*
 * Reads the embedded statistics glyph sheet with libpng's simplified API and checks its size and
 * its colour-with-alpha format. It then decodes to RGBA and counts opaque pixels in 12-pixel-wide
 * cells of the top 32 rows, indexed by character code minus '.', and finally writes the raw
 * embedded bytes to a test output file.
 */
#include "engine/core/StatsDigitsImage.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <vector>

#include "tests/support/TestPaths.h"

namespace {

// Decodes the built-in sheet with libpng directly and checks the cell layout the statistics labels rely on.
TEST(StatsDigitsImage, IsA999By54RgbaPngWithGlyphCells) {
    const uint8_t* bytes = dk::getStatsDigitsImage();
    const size_t length = dk::getStatsDigitsImageLength();
    ASSERT_NE(bytes, nullptr);
    // More than the 8-byte PNG signature must be present before libpng is asked to read.
    ASSERT_GT(length, 8u);

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, bytes, length));
    EXPECT_EQ(image.width, 999u);
    EXPECT_EQ(image.height, 54u);
    EXPECT_EQ(image.format & PNG_FORMAT_FLAG_ALPHA, PNG_FORMAT_FLAG_ALPHA);
    EXPECT_EQ(image.format & PNG_FORMAT_FLAG_COLOR, PNG_FORMAT_FLAG_COLOR);
    image.format = PNG_FORMAT_RGBA;
    // PNG_IMAGE_SIZE gives the byte count for the RGBA format just set, and row stride 0 asks for
    // packed rows.
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));

    auto opaqueInCell = [&](char ch) {
        // '.' is cell 0, so '0' is cell 2 covering x 24 to 35, and 'v' is cell 72 covering x 864
        // to 875.
        const int cell = ch - '.';
        int count = 0;
        for (int y = 0; y < 32; ++y) {
            // Alpha is the fourth byte of each RGBA pixel, in rows 999 pixels wide.
            for (int x = cell * 12; x < cell * 12 + 12; ++x) count += pixels[(y * 999 + x) * 4 + 3] != 0;
        }
        return count;
    };
    for (char ch : {'.', '/', '0', '1', '5', '9', ':', 'G', 'L', 'a', 'c', 'e', 'l', 'r', 's', 't', 'v'}) {
        EXPECT_GT(opaqueInCell(ch), 0) << ch;
    }
    // Cells the statistics never use stay empty, and nothing spills below the first 32 rows.
    EXPECT_EQ(opaqueInCell(';'), 0);
    int below = 0;
    for (size_t y = 32; y < 54; ++y) {
        for (size_t x = 0; x < 999; ++x) below += pixels[(y * 999 + x) * 4 + 3] != 0;
    }
    EXPECT_EQ(below, 0);

    FILE* f = std::fopen(dk::test::outputPath("stats_digits.png").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes, 1, length, f);
    std::fclose(f);
}

}  // namespace
