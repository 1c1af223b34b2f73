// Nine-patch border markers: which names count, the scans along the top row and left column (upright
// and turned frames), the content scale, and frames or images the parser must refuse to read.
#include "engine/renderer/images/NinePatchImageParser.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/base/RefPtr.h"
#include "engine/renderer/images/Image.h"
#include "tests/support/ImageFixtures.h"

namespace dk::test {
namespace {

// RGBA pixels, all transparent, with alphas set one pixel at a time.
struct Alphas {
    int width, height;
    std::vector<std::uint8_t> pixels;
    Alphas(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w * h * 4), 0) {}
    void set(int x, int y, std::uint8_t alpha) { pixels[static_cast<std::size_t>((y * width + x) * 4 + 3)] = alpha; }
    void row(int x, int y, const std::vector<std::uint8_t>& alphas) {
        for (std::size_t i = 0; i < alphas.size(); ++i) set(x + int(i), y, alphas[i]);
    }
    void column(int x, int y, const std::vector<std::uint8_t>& alphas) {
        for (std::size_t i = 0; i < alphas.size(); ++i) set(x, y + int(i), alphas[i]);
    }
    // An image over exactly these pixels (a fresh heap block, so ASan sees any read past it).
    RefPtr<Image> image() const {
        auto img = RefPtr<Image>::adopt(new Image());
        EXPECT_TRUE(
            img->initWithRawData(pixels.data(), static_cast<std::int64_t>(pixels.size()), width, height, 8, false));
        return img;
    }
};

void expectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_FLOAT_EQ(r.origin.x, x);
    EXPECT_FLOAT_EQ(r.origin.y, y);
    EXPECT_FLOAT_EQ(r.size.width, w);
    EXPECT_FLOAT_EQ(r.size.height, h);
}

class NinePatchTest : public ::testing::Test {
protected:
    void SetUp() override { Director::getInstance()->setContentScaleFactor(1.0f); }
    void TearDown() override {
        Director::getInstance()->setContentScaleFactor(1.0f);
        _images.clear();
    }
    Image* keep(RefPtr<Image> image) {
        _images.push_back(std::move(image));
        return _images.back();
    }
    std::vector<RefPtr<Image>> _images;
};

TEST(NinePatchNames, OnlyLongerNamesEndingExactlyInTheSuffixCount) {
    const struct {
        const char* path;
        bool ninePatch;
    } cases[] = {
        {"a.9.png", true}, {"ui/button.9.png", true}, {".9.png", false}, {"a.9.PNG", false},
        {"a.png", false},  {"a.9.png.bak", false},    {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(NinePatchImageParser::isNinePatchImage(c.path), c.ninePatch) << c.path;
}

// The worked example: top row 0 0 0 255 255 255 255 0 0 0 gives (3, 7), the left column (2, 5).
Alphas markedTenByTen() {
    Alphas a(10, 10);
    a.row(0, 0, {0, 0, 0, 255, 255, 255, 255, 0, 0, 0});
    a.column(0, 0, {0, 0, 255, 255, 255, 0, 0, 0, 0, 0});
    return a;
}

TEST_F(NinePatchTest, MarkersGiveInsetsDividedByTheContentScale) {
    Image* image = keep(markedTenByTen().image());
    NinePatchImageParser parser(image, Rect(0, 0, 10, 10), false);
    expectRect(parser.parseCapInset(), 3, 2, 4, 3);

    Director::getInstance()->setContentScaleFactor(2.0f);
    expectRect(parser.parseCapInset(), 1.5f, 1, 2, 1.5f);
}

TEST_F(NinePatchTest, FramesOfASheetScanFromTheirOwnCorner) {
    // The same markers inside a larger sheet at (4, 3); fractional frame values are truncated.
    Alphas sheet(20, 16);
    sheet.row(4, 3, {0, 0, 0, 255, 255, 255, 255, 0, 0, 0});
    sheet.column(4, 3, {0, 0, 255, 255, 255, 0, 0, 0, 0, 0});
    sheet.row(0, 0, std::vector<std::uint8_t>(20, 255));  // markers of some other frame: not read
    Image* image = keep(sheet.image());
    NinePatchImageParser parser;
    parser.setSpriteFrameInfo(image, Rect(4.7f, 3.2f, 10.9f, 10.5f), false);
    expectRect(parser.parseCapInset(), 3, 2, 4, 3);
}

TEST_F(NinePatchTest, TurnedFramesReadTheirBordersOnTheirSide) {
    // Upright 6 x 8 at (2, 1), stored turned: 8 pixels wide and 6 high. Its top border runs along
    // the stored top row, its left border down the stored column 8 - 1 pixels to the right.
    Alphas sheet(12, 10);
    sheet.row(2, 1, {0, 0, 255, 255, 255, 0, 0});  // horizontal (2, 5)
    sheet.set(9, 1, 0);
    sheet.column(9, 1, {0, 255, 255, 255, 0, 0});  // vertical (1, 4)
    Image* image = keep(sheet.image());
    NinePatchImageParser parser(image, Rect(2, 1, 6, 8), true);
    // (vertical end, height - horizontal end, vertical run, horizontal run)
    expectRect(parser.parseCapInset(), 4, 3, 3, 3);
}

TEST_F(NinePatchTest, UnmarkedAndRunToTheEndBorders) {
    const struct {
        const char* what;
        std::vector<std::uint8_t> top, left;
        Rect expected;
    } cases[] = {
        // No markers: nothing to stretch.
        {"no markers", {}, {}, Rect(0, 0, 0, 0)},
        // A run reaching the border's end never ends: end 0, so the size comes out negative.
        {"run to the end", {0, 0, 0, 0, 0, 0, 255, 255, 255, 255}, {0, 255, 255, 0}, Rect(6, 1, -6, 2)},
        // A change to another non-zero alpha starts the run again.
        {"second start", {0, 255, 128, 128, 0}, {0, 0, 9, 0}, Rect(2, 2, 2, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Alphas a(10, 10);
        a.row(0, 0, c.top);
        a.column(0, 0, c.left);
        a.set(0, 0, 0);
        Image* image = keep(a.image());
        NinePatchImageParser parser(image, Rect(0, 0, 10, 10), false);
        const Rect r = parser.parseCapInset();
        expectRect(r, c.expected.origin.x, c.expected.origin.y, c.expected.size.width, c.expected.size.height);
    }
}

TEST_F(NinePatchTest, FramesReachingOutsideTheImageAreRefused) {
    // Every one of these would read pixels outside the 10 x 10 image; each gives no insets.
    Image* image = keep(markedTenByTen().image());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* what;
        Rect frame;
        bool rotated;
    } cases[] = {
        {"past the right edge", Rect(5, 0, 10, 10), false},
        {"past the bottom", Rect(0, 5, 10, 10), false},
        {"left of the image", Rect(-3, 0, 10, 10), false},
        {"above the image", Rect(0, -1, 10, 10), false},
        {"far away", Rect(1e6f, 1e6f, 10, 10), false},
        {"huge size", Rect(0, 0, 1e9f, 1e9f), false},
        {"not a number", Rect(nan, 0, 10, 10), false},
        {"turned, stored width past the edge", Rect(0, 0, 4, 12), true},
        {"turned, stored height past the bottom", Rect(0, 0, 12, 4), true},
        {"turned with no height: its left border is left of the image", Rect(0, 0, 10, 0), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NinePatchImageParser parser(image, c.frame, c.rotated);
        expectRect(parser.parseCapInset(), 0, 0, 0, 0);
    }
    // The same parser reads a frame that fits.
    NinePatchImageParser parser(image, Rect(0, 0, 10, 10), false);
    expectRect(parser.parseCapInset(), 3, 2, 4, 3);
}

TEST_F(NinePatchTest, NoImageOrNotFourBytesAPixelGivesNoInsets) {
    NinePatchImageParser none;
    expectRect(none.parseCapInset(), 0, 0, 0, 0);

    // Three bytes a pixel: reading it as four would run past the pixels.
    Bytes rgb(10 * 10 * 3, 0);
    for (int x = 3; x < 7; ++x) rgb[static_cast<std::size_t>(x * 3)] = 255;
    PngSpec spec;
    spec.width = 10;
    spec.height = 10;
    spec.colorType = PNG_COLOR_TYPE_RGB;
    spec.pixels = rgb;
    const Bytes png = makePng(spec);
    auto* image = keep(RefPtr<Image>::adopt(new Image()));
    ASSERT_TRUE(image->initWithImageData(png.data(), static_cast<std::int64_t>(png.size())));
    ASSERT_NE(image->getRenderFormat(), PixelFormat::RGBA8888);
    NinePatchImageParser parser(image, Rect(0, 0, 10, 10), false);
    expectRect(parser.parseCapInset(), 0, 0, 0, 0);
}

}  // namespace
}  // namespace dk::test
