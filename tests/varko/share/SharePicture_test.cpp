// The share picture: PNG, JPEG and WebP read to straight RGBA and written back as PNG; anything else,
// a cut file or a picture too large to allocate, refused.
#include "varko/share/SharePicture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/support/ImageFixtures.h"

namespace {

using dk::test::Bytes;
using varko::SharePicture;

Bytes rgbaPixels(int width, int height) {
    Bytes pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            pixels.insert(pixels.end(),
                          {std::uint8_t(x * 40), std::uint8_t(y * 60), 200, std::uint8_t(x == 0 ? 128 : 255)});
        }
    }
    return pixels;
}

TEST(SharePicture, PngKeepsItsStraightColoursThroughAReadAndAWrite) {
    dk::test::PngSpec spec;
    spec.width = 3;
    spec.height = 2;
    spec.pixels = rgbaPixels(3, 2);
    const Bytes file = dk::test::makePng(spec);
    auto picture = SharePicture::decode(file.data(), file.size());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 3);
    EXPECT_EQ(picture->height, 2);
    EXPECT_EQ(picture->rgba, spec.pixels);  // half-transparent pixels not premultiplied

    const std::vector<unsigned char> png = picture->encodePng();
    auto again = SharePicture::decode(png.data(), png.size());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->rgba, picture->rgba);
}

TEST(SharePicture, JpegAndWebpAreReadToRgba) {
    Bytes rgb;
    for (int i = 0; i < 16 * 8; ++i) rgb.insert(rgb.end(), {200, 30, 30});
    const Bytes jpeg = dk::test::makeJpeg(16, 8, false, rgb);
    auto fromJpeg = SharePicture::decode(jpeg.data(), jpeg.size());
    ASSERT_TRUE(fromJpeg);
    EXPECT_EQ(fromJpeg->width, 16);
    EXPECT_EQ(fromJpeg->height, 8);
    ASSERT_EQ(fromJpeg->rgba.size(), 16u * 8u * 4u);
    EXPECT_NEAR(fromJpeg->rgba[0], 200, 8);
    EXPECT_EQ(fromJpeg->rgba[3], 255);

    const Bytes webp = dk::test::makeWebp(4, 4, true, rgbaPixels(4, 4));
    auto fromWebp = SharePicture::decode(webp.data(), webp.size());
    ASSERT_TRUE(fromWebp);
    EXPECT_EQ(fromWebp->width, 4);
    EXPECT_EQ(fromWebp->rgba.size(), 4u * 4u * 4u);
}

TEST(SharePicture, WhatIsNotAWholePictureIsRefused) {
    dk::test::PngSpec spec;
    spec.pixels = rgbaPixels(2, 2);
    const Bytes png = dk::test::makePng(spec);
    Bytes rgb(16 * 16 * 3, 90);
    const Bytes jpeg = dk::test::makeJpeg(16, 16, false, rgb);
    const std::string text = "<html>not found</html>";
    const Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0};

    EXPECT_FALSE(SharePicture::decode(nullptr, 0));
    EXPECT_FALSE(SharePicture::decode(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
    EXPECT_FALSE(SharePicture::decode(gif.data(), gif.size()));
    EXPECT_FALSE(SharePicture::decode(png.data(), png.size() / 2));
    EXPECT_FALSE(SharePicture::decode(jpeg.data(), 40));
}

TEST(SharePicture, APictureDeclaringMoreThanTheLimitIsRefusedBeforeItsPixels) {
    // A valid 1 x 1 PNG whose header is rewritten to say 5000 x 5000 (its CRC then fails too; the
    // size check must come first either way).
    dk::test::PngSpec spec;
    spec.width = 1;
    spec.height = 1;
    spec.pixels = {1, 2, 3, 4};
    Bytes png = dk::test::makePng(spec);
    const std::uint32_t side = 5000;
    for (int i = 0; i < 2; ++i) {
        png[16 + 4 * i] = std::uint8_t(side >> 24);
        png[17 + 4 * i] = std::uint8_t(side >> 16);
        png[18 + 4 * i] = std::uint8_t(side >> 8);
        png[19 + 4 * i] = std::uint8_t(side);
    }
    EXPECT_FALSE(SharePicture::decode(png.data(), png.size()));

    SharePicture huge;
    huge.width = 5000;
    huge.height = 5000;
    EXPECT_TRUE(huge.encodePng().empty());

    // Files of a few dozen bytes declaring a gigabyte of pixels.
    const Bytes jpegBomb = dk::test::progressiveJpegHeader(16384, 16384);
    const Bytes webpBomb = dk::test::oneColourLosslessWebp(16384, 16384);
    EXPECT_FALSE(SharePicture::decode(jpegBomb.data(), jpegBomb.size()));
    EXPECT_FALSE(SharePicture::decode(webpBomb.data(), webpBomb.size()));
}

// libjpeg's memory is capped, and still holds every coefficient of a progressive picture at the limit
// with each component at full resolution.
TEST(SharePicture, ProgressiveJpegAtTheLimitIsRead) {
    const int side = 4096;
    const Bytes rgb(std::size_t(side) * side * 3, 70);
    const Bytes jpeg = dk::test::makeProgressiveJpeg(side, side, rgb);
    const auto picture = SharePicture::decode(jpeg.data(), jpeg.size());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, side);
    ASSERT_EQ(picture->rgba.size(), std::size_t(side) * side * 4);
    EXPECT_NEAR(picture->rgba[picture->rgba.size() - 2], 70, 2);
    EXPECT_EQ(picture->rgba.back(), 255);
}

// Scans that refine what is already whole, or more than 100 of them, are refused: each walks the
// whole picture again for a few bytes.
TEST(SharePicture, JpegScansAreBounded) {
    using dk::test::JpegScan;
    std::vector<JpegScan> oneByOne = {{0, 0, 0, 0}};
    for (int k = 1; k <= 63; ++k) oneByOne.push_back({k, k, 0, 1});
    for (int k = 1; k <= 37; ++k) oneByOne.push_back({k, k, 1, 0});
    const Bytes honest = dk::test::greyProgressiveJpeg(40, 24, dk::test::repeatedRefinementScans(0));
    const Bytes twice = dk::test::greyProgressiveJpeg(40, 24, dk::test::repeatedRefinementScans(1));
    const Bytes many = dk::test::greyProgressiveJpeg(40, 24, dk::test::repeatedRefinementScans(1000));
    const Bytes long101 = dk::test::greyProgressiveJpeg(40, 24, oneByOne);
    oneByOne.pop_back();
    const Bytes long100 = dk::test::greyProgressiveJpeg(40, 24, oneByOne);
    for (const Bytes* file : {&honest, &long100}) {
        const auto picture = SharePicture::decode(file->data(), file->size());
        ASSERT_TRUE(picture);
        ASSERT_EQ(picture->rgba.size(), std::size_t(40) * 24 * 4);
        EXPECT_EQ(picture->rgba[0], 128);
        EXPECT_EQ(picture->rgba.back(), 255);
    }
    for (const Bytes* file : {&twice, &many, &long101}) EXPECT_FALSE(SharePicture::decode(file->data(), file->size()));
}

// A first scan sent again walks the picture again each time: files as encoders write them and files
// at the bound on the scans' work are read whole, one scan more is refused.
TEST(SharePicture, JpegScansWorkIsBounded) {
    for (const dk::test::JpegScanWorkCase& c : dk::test::jpegScanWorkCases(SharePicture::kMaxPixels)) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.file.empty());
        const auto picture = SharePicture::decode(c.file.data(), c.file.size());
        ASSERT_EQ(picture != nullptr, c.read);
        if (!c.read) continue;
        EXPECT_EQ(picture->width, c.width);
        ASSERT_EQ(picture->height, c.height);
        ASSERT_EQ(picture->rgba.size(), std::size_t(c.width) * c.height * 4);
        EXPECT_NEAR(picture->rgba[0], 120, 1);
        EXPECT_NEAR(picture->rgba[picture->rgba.size() - 2], 120, 1);
        EXPECT_EQ(picture->rgba.back(), 255);
    }
}

// An arithmetic-coded scan can decide every coefficient of every block for next to no bytes, beyond
// what the bound on the scans' work prices: such a file is refused, the same picture Huffman-coded read.
TEST(SharePicture, ArithmeticCodedJpegIsRefused) {
    constexpr int kWidth = 48;
    constexpr int kHeight = 32;
    for (const auto& c : dk::test::huffmanAndArithmeticJpegs(kWidth, kHeight)) {
        SCOPED_TRACE(c.name);
        const auto huffman = SharePicture::decode(c.huffman.data(), c.huffman.size());
        ASSERT_TRUE(huffman);
        EXPECT_EQ(huffman->width, kWidth);
        EXPECT_EQ(huffman->rgba.size(), std::size_t(kWidth) * kHeight * 4);
        EXPECT_FALSE(SharePicture::decode(c.arithmetic.data(), c.arithmetic.size()));
    }
}

// The rows are all a picture needs: a compressed stream that goes on after them is not inflated, so
// a file cut off in that surplus still gives its picture, one cut before its last row none; an
// interlaced picture comes whole.
TEST(SharePicture, PngIsReadUpToItsLastRowOnly) {
    for (const Bytes& file : {dk::test::surplusPng(64, 64, 4), dk::test::surplusPng(64, 64, 64, true)}) {
        const auto picture = SharePicture::decode(file.data(), file.size());
        ASSERT_TRUE(picture);
        ASSERT_EQ(picture->rgba.size(), std::size_t(64) * 64 * 4);
        EXPECT_EQ(Bytes(picture->rgba.end() - 4, picture->rgba.end()), (Bytes{0x80, 0x80, 0x80, 255}));
    }
    Bytes cutInRows = dk::test::surplusPng(64, 64, 0);
    cutInRows.resize(50);
    EXPECT_FALSE(SharePicture::decode(cutInRows.data(), cutInRows.size()));

    dk::test::PngSpec spec;
    spec.width = 5;
    spec.height = 9;
    spec.pixels = rgbaPixels(5, 9);
    spec.interlaced = true;
    const Bytes interlaced = dk::test::makePng(spec);
    const auto picture = SharePicture::decode(interlaced.data(), interlaced.size());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->rgba, spec.pixels);
}

}  // namespace
