// Signed distance fields of coverage bitmaps: the map's size and placement, exact distances where
// they can be worked out by hand, clamping far outside and deep inside, and the edge at 128.
#include "engine/text/DistanceTransform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/text/FontFreeType.h"

namespace dk {
namespace {

constexpr int kSpread = FontFreeType::DistanceMapSpread;

struct Bitmap {
    int width;
    int height;
    std::vector<unsigned char> pixels;

    Bitmap(int w, int h) : width(w), height(h), pixels(std::size_t(w) * h, 0) {}
    void fill(int x0, int y0, int x1, int y1, unsigned char value) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) pixels[std::size_t(y) * width + x] = value;
    }
    std::vector<unsigned char> field() const { return FontFreeType::makeDistanceField(pixels.data(), width, height); }
};

int at(const std::vector<unsigned char>& map, int mapWidth, int x, int y) { return map[std::size_t(y) * mapWidth + x]; }

TEST(DistanceField, OnePixelOfInkByHand) {
    Bitmap dot(1, 1);
    dot.fill(0, 0, 1, 1, 255);
    const std::vector<unsigned char> map = dot.field();
    ASSERT_EQ(map.size(), 7u * 7u);
    // Byte = 128 - 16 x (outside - inside); a full pixel's edge lies half a pixel from its centre.
    struct Case {
        int x, y, expected;
    };
    const Case cases[] = {
        {3, 3, 136},  // the ink: half a pixel inside
        {4, 3, 120},  // next to it: half a pixel outside
        {5, 3, 104}, {6, 3, 88}, {3, 0, 88},  // same distance straight up
        {4, 4, 116},  // diagonal: sqrt 2 - 1/sqrt 2
        {0, 0, 71},  // the corner: 3 sqrt 2 - 1/sqrt 2
    };
    for (const Case& c : cases) EXPECT_EQ(at(map, 7, c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST(DistanceField, InkStartsThreePixelsInAndFarPixelsClamp) {
    // A 24 x 24 block in the top-left of a 40 x 40 bitmap.
    Bitmap bitmap(40, 40);
    bitmap.fill(0, 0, 24, 24, 255);
    const std::vector<unsigned char> map = bitmap.field();
    const int w = 40 + 2 * kSpread;
    ASSERT_EQ(map.size(), std::size_t(w) * w);

    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            const bool ink = bitmap.pixels[std::size_t(y) * 40 + x] != 0;
            const int v = at(map, w, x + kSpread, y + kSpread);
            if (ink)
                ASSERT_GT(v, 128) << x << "," << y;
            else
                ASSERT_LT(v, 128) << x << "," << y;
        }
    }
    EXPECT_EQ(at(map, w, kSpread + 12, kSpread + 12), 255) << "deep inside";
    EXPECT_EQ(at(map, w, w - 1, w - 1), 0) << "far outside";
    EXPECT_EQ(at(map, w, 0, 0), 71) << "the corner of the padding: 3 sqrt 2 - 1/sqrt 2 from the ink";
}

TEST(DistanceField, HalfCoveredEdgeSitsAt128) {
    // Full ink on the left, a column of half coverage, nothing on the right.
    Bitmap bitmap(20, 12);
    bitmap.fill(0, 0, 9, 12, 255);
    bitmap.fill(9, 0, 10, 12, 128);
    const std::vector<unsigned char> map = bitmap.field();
    const int w = 20 + 2 * kSpread;
    for (int y = 2; y < 10; ++y) {
        EXPECT_NEAR(at(map, w, kSpread + 9, kSpread + y), 128, 1) << y;
        EXPECT_GT(at(map, w, kSpread + 8, kSpread + y), 128);
        EXPECT_LT(at(map, w, kSpread + 10, kSpread + y), 128);
        // One pixel further out costs 16 steps.
        EXPECT_NEAR(at(map, w, kSpread + 11, kSpread + y) - at(map, w, kSpread + 10, kSpread + y), -16, 1);
    }
}

TEST(DistanceField, EmptyAndRefusedInputs) {
    const std::vector<unsigned char> blank = Bitmap(5, 4).field();
    ASSERT_EQ(blank.size(), 11u * 10u);
    for (unsigned char v : blank) EXPECT_EQ(v, 0);

    const unsigned char one = 255;
    EXPECT_TRUE(FontFreeType::makeDistanceField(nullptr, 4, 4).empty());
    EXPECT_TRUE(FontFreeType::makeDistanceField(&one, 0, 1).empty());
    EXPECT_TRUE(FontFreeType::makeDistanceField(&one, 1, -3).empty());
}

TEST(DistanceTransform, PartialPixelsGetTheirGradient) {
    // A vertical edge: coverage falls from 1 to 0 across a column of 0.5.
    const int w = 5, h = 5;
    std::vector<double> image(w * h, 0.0);
    for (int y = 0; y < h; ++y) {
        image[y * w + 0] = 1.0;
        image[y * w + 1] = 1.0;
        image[y * w + 2] = 0.5;
    }
    std::vector<double> gx(w * h, 7.0), gy(w * h, 7.0);
    edtaa::computeGradient(image.data(), w, h, gx.data(), gy.data());
    EXPECT_NEAR(gx[2 * w + 2], -1.0, 1e-12) << "towards the ink, on the left";
    EXPECT_NEAR(gy[2 * w + 2], 0.0, 1e-12);
    // Full, empty and border pixels are left alone.
    EXPECT_EQ(gx[2 * w + 1], 7.0);
    EXPECT_EQ(gx[2 * w + 3], 7.0);
    EXPECT_EQ(gx[0 * w + 2], 7.0);

    std::vector<std::int16_t> dx(w * h), dy(w * h);
    std::vector<double> dist(w * h);
    std::fill(gx.begin(), gx.end(), 0.0);
    std::fill(gy.begin(), gy.end(), 0.0);
    edtaa::computeGradient(image.data(), w, h, gx.data(), gy.data());
    edtaa::distanceTransformAA(image.data(), gx.data(), gy.data(), w, h, dx.data(), dy.data(), dist.data());
    for (int y = 0; y < h; ++y) {
        EXPECT_DOUBLE_EQ(dist[y * w + 1], 0.0);
        // The edge runs through the middle of column 2 on the inner rows.
        if (y > 0 && y < h - 1) {
            EXPECT_NEAR(dist[y * w + 2], 0.0, 1e-9);
        }
        EXPECT_NEAR(dist[y * w + 4], dist[y * w + 3] + 1.0, 1e-9);
        // Offsets lead from each pixel back to its nearest edge pixel in the same row.
        EXPECT_EQ(dx[y * w + 4], 2);
        EXPECT_EQ(dy[y * w + 4], 0);
    }
}

}  // namespace
}  // namespace dk
