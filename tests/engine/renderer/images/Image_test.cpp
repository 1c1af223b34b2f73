/*
 * Exercises dk::Image on bytes in memory: format detection from leading bytes; decoding of PNG,
 * JPEG, WebP, PVR, PKM, DDS, KTX and TGA; files wrapped in gzip, DKZ and zstd containers; raw
 * pixels; and files on disk. Most inputs are built on the spot by the dk::test helpers, and the
 * failure cases cut or alter them so that headers promise more than the data holds. Image consults
 * the process-wide Configuration for texture limits and formats, so the capability tests destroy
 * it around each run. The budget and hostile-input tests check PIXELS_MAX and the bounds on JPEG
 * and PNG work by reading Image's log from standard output, and decode the largest declared sizes
 * in a child process.
 */
#include "engine/renderer/images/Image.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/Configuration.h"
#include "engine/core/base/ZipUtils.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/TestPaths.h"

namespace {

using dk::Image;
using dk::PixelFormat;
using dk::test::Bytes;

// Pixel i gets red 40i and green 200 - 10i, both wrapping past 255 through the cast, blue 90, and
// alpha 128 for even i and 255 for odd i, so premultiplication changes some pixels and not others.
Bytes rgbaPixels(int w, int h) {
    Bytes p;
    for (int i = 0; i < w * h; ++i) {
        p.insert(p.end(),
                 {static_cast<uint8_t>(40 * i), static_cast<uint8_t>(200 - 10 * i), 90,
                  static_cast<uint8_t>(i % 2 ? 255 : 128)});
    }
    return p;
}

// A 2 x 2, 8-bit RGBA PNG; the two empty lists are a palette and its transparency, as the palette
// cases below show, and are unused here.
Bytes rgbaPng() { return dk::test::makePng({2, 2, PNG_COLOR_TYPE_RGBA, 8, rgbaPixels(2, 2), {}, {}}); }

bool decodes(Image& image, const Bytes& bytes) {
    // The size is passed as int64_t, the type initWithImageData takes.
    return image.initWithImageData(bytes.data(), static_cast<int64_t>(bytes.size()));
}

TEST(ImageDetection, FirstBytesAndMinimumLengths) {
    struct Case {
        const char* name;
        Bytes bytes;
        Image::Format format;
    };
    // A version 2 PVR header carries its tag at byte 44, and the buffer covers the whole 52-byte
    // header.
    Bytes pvr2(52, 0);
    std::memcpy(pvr2.data() + 44, "PVR!", 4);
    // RIFF at 0 and WEBP at 8; at 13 bytes this is recognised, and one byte less is not.
    Bytes riff(13, 0);
    std::memcpy(riff.data(), "RIFF", 4);
    std::memcpy(riff.data() + 8, "WEBP", 4);
    // Each format needs a minimum length: a bare 8-byte PNG signature or a 4-byte JPEG start is
    // not enough, but one byte more is.
    const Case cases[] = {
        {"PNG signature alone", {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A}, Image::Format::UNRECOGNIZED},
        {"PNG signature and one byte", {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0}, Image::Format::PNG},
        {"JPEG start of 4 bytes", {0xFF, 0xD8, 0xFF, 0xE0}, Image::Format::UNRECOGNIZED},
        {"JPEG start of 5 bytes", {0xFF, 0xD8, 0xFF, 0xE0, 0}, Image::Format::JPG},
        {"TIFF little-endian", {0x49, 0x49, 0x2A, 0x00, 0}, Image::Format::TIFF},
        {"TIFF big-endian", {0x4D, 0x4D, 0x00, 0x2A, 0}, Image::Format::TIFF},
        {"WebP", riff, Image::Format::WEBP},
        {"WebP one byte short", Bytes(riff.begin(), riff.end() - 1), Image::Format::UNRECOGNIZED},
        {"PVR version 2", pvr2, Image::Format::PVR},
        {"PVR version 3", dk::test::pvr3Header(0, 4, 4, 1), Image::Format::PVR},
        {"PKM", dk::test::pkmFile(4, 4, 4, 4, 0), Image::Format::ETC},
        {"DDS", {'D', 'D', 'S'}, Image::Format::S3TC},
        {"KTX", {0xAB, 'K', 'T', 'X'}, Image::Format::ATITC},
        {"anything else", {1, 2, 3, 4, 5, 6}, Image::Format::UNRECOGNIZED},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Image::detectFormat(c.bytes.data(), static_cast<int64_t>(c.bytes.size())), c.format) << c.name;
    }
}

TEST(ImagePng, ColourTypesAndDepths) {
    struct Case {
        const char* name;
        dk::test::PngSpec spec;
        PixelFormat format;
        Bytes expected;  // first pixel
        bool premultiplied;
    };
    // The expected values multiply by alpha + 1 and shift right by 8: 200 x 129 = 25,800, >> 8 =
    // 100. A palette transparency of 127 gives a factor of 128, so 40 x 128 >> 8 = 20, while 255
    // gives 256 and leaves 10, 20, 30 as they were.
    const Case cases[] = {
        {"RGBA premultiplied",
         {2, 2, PNG_COLOR_TYPE_RGBA, 8, {200, 100, 50, 128, 1, 2, 3, 255, 0, 0, 0, 0, 9, 9, 9, 9}, {}, {}},
         PixelFormat::RGBA8888,
         {(200 * 129) >> 8, (100 * 129) >> 8, (50 * 129) >> 8, 128},
         true},
        {"RGB", {1, 1, PNG_COLOR_TYPE_RGB, 8, {10, 20, 30}, {}, {}}, PixelFormat::RGB888, {10, 20, 30}, false},
        {"grey", {1, 1, PNG_COLOR_TYPE_GRAY, 8, {77}, {}, {}}, PixelFormat::I8, {77}, false},
        {"grey 1-bit widened", {8, 1, PNG_COLOR_TYPE_GRAY, 1, {0x80}, {}, {}}, PixelFormat::I8, {255, 0}, false},
        {"grey-alpha", {1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {50, 60}, {}, {}}, PixelFormat::AI88, {50, 60}, false},
        {"16-bit stripped",
         {1, 1, PNG_COLOR_TYPE_RGB, 16, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}, {}, {}},
         PixelFormat::RGB888,
         {0x12, 0x56, 0x9A},
         false},
        {"palette",
         {2, 1, PNG_COLOR_TYPE_PALETTE, 8, {1, 0}, {10, 20, 30, 40, 50, 60}, {}},
         PixelFormat::RGB888,
         {40, 50, 60, 10, 20, 30},
         false},
        {"palette with transparency",
         {2, 1, PNG_COLOR_TYPE_PALETTE, 8, {1, 0}, {10, 20, 30, 40, 50, 60}, {255, 127}},
         PixelFormat::RGBA8888,
         {(40 * 128) >> 8, (50 * 128) >> 8, (60 * 128) >> 8, 127, 10, 20, 30, 255},
         true},
    };
    // One-bit grey 0x80 widens to 255 for the set first pixel and 0 for the next; 16-bit samples
    // keep their high byte, 0x1234 becoming 0x12.
    for (const Case& c : cases) {
        const Bytes file = dk::test::makePng(c.spec);
        // An empty file means the helper could not encode the spec.
        ASSERT_FALSE(file.empty()) << c.name;
        Image image;
        ASSERT_TRUE(decodes(image, file)) << c.name;
        EXPECT_EQ(image.getFileType(), Image::Format::PNG);
        EXPECT_EQ(image.getRenderFormat(), c.format) << c.name;
        EXPECT_EQ(image.getWidth(), c.spec.width);
        EXPECT_EQ(image.getHeight(), c.spec.height);
        EXPECT_EQ(image.hasPremultipliedAlpha(), c.premultiplied) << c.name;
        // The buffer holds width x height pixels at the render format's depth, with no row
        // padding.
        EXPECT_EQ(image.getDataLen(), static_cast<int64_t>(c.spec.width) * c.spec.height * image.getBitsPerPixel() / 8);
        // Only as many leading bytes as expected holds are compared, one or two pixels.
        EXPECT_EQ(Bytes(image.getData(), image.getData() + c.expected.size()), c.expected) << c.name;
    }
}

TEST(ImageContainers, GzipAndDkzWrappedPngDecodeLikeThePlainFile) {
    // The plain PNG's decoded bytes are the reference that both wrapped forms must reproduce
    // exactly.
    const Bytes plain = rgbaPng();
    Image reference;
    ASSERT_TRUE(decodes(reference, plain));
    const Bytes expected(reference.getData(), reference.getData() + reference.getDataLen());
    for (const Bytes& wrapped : {dk::test::gzipped(plain), dk::test::dkzWrapped(plain)}) {
        Image image;
        ASSERT_TRUE(decodes(image, wrapped));
        EXPECT_EQ(image.getFileType(), Image::Format::PNG);
        EXPECT_EQ(Bytes(image.getData(), image.getData() + image.getDataLen()), expected);
    }
    // A wrapper whose content does not unpack fails.
    Bytes broken = dk::test::gzipped(plain);
    // Half a gzip stream: the wrapper is recognised but inflating fails, and the decode fails with
    // it.
    broken.resize(broken.size() / 2);
    Image image;
    EXPECT_FALSE(decodes(image, broken));
}

TEST(ImageJpeg, GreyAndColour) {
    Bytes colour;
    // A flat 16 x 8 colour of 200, 40, 40; JPEG is lossy, hence the tolerance of 4 below.
    for (int i = 0; i < 16 * 8; ++i) colour.insert(colour.end(), {200, 40, 40});
    Image rgb;
    ASSERT_TRUE(decodes(rgb, dk::test::makeJpeg(16, 8, false, colour)));
    EXPECT_EQ(rgb.getRenderFormat(), PixelFormat::RGB888);
    EXPECT_EQ(rgb.getDataLen(), 16 * 8 * 3);
    EXPECT_NEAR(rgb.getData()[0], 200, 4);
    EXPECT_NEAR(rgb.getData()[1], 40, 4);

    Image grey;
    // A grey JPEG decodes to one byte per pixel.
    ASSERT_TRUE(decodes(grey, dk::test::makeJpeg(8, 8, true, Bytes(64, 120))));
    EXPECT_EQ(grey.getRenderFormat(), PixelFormat::I8);
    EXPECT_EQ(grey.getDataLen(), 64);
    EXPECT_NEAR(grey.getData()[10], 120, 2);
}

TEST(ImageWebp, AlphaIsPremultipliedAndFlagged) {
    Image withAlpha;
    ASSERT_TRUE(decodes(withAlpha, dk::test::makeWebp(2, 1, true, {200, 100, 50, 128, 10, 20, 30, 255})));
    EXPECT_EQ(withAlpha.getRenderFormat(), PixelFormat::RGBA8888);
    EXPECT_TRUE(withAlpha.hasPremultipliedAlpha());
    // 200 x 128 / 255 is about 100; the tolerance of 1 allows either rounding.
    EXPECT_NEAR(withAlpha.getData()[0], 200 * 128 / 255, 1);
    EXPECT_EQ(withAlpha.getData()[3], 128);

    Image opaque;
    ASSERT_TRUE(decodes(opaque, dk::test::makeWebp(2, 1, false, {200, 100, 50, 10, 20, 30})));
    EXPECT_EQ(opaque.getRenderFormat(), PixelFormat::RGB888);
    EXPECT_FALSE(opaque.hasPremultipliedAlpha());
    // Without alpha the bytes come back unchanged, three per pixel.
    EXPECT_EQ(Bytes(opaque.getData(), opaque.getData() + 6), (Bytes{200, 100, 50, 10, 20, 30}));
}

TEST(ImagePkm, ThirtyByThirtyDecodesToRgb888) {
    // 30 x 30 stored as 32 x 32: 8 x 8 blocks of 8 bytes each.
    const Bytes file = dk::test::pkmFile(30, 30, 32, 32, 8 * 8 * 8);
    Image image;
    ASSERT_TRUE(decodes(image, file));
    EXPECT_EQ(image.getFileType(), Image::Format::ETC);
    EXPECT_EQ(image.getRenderFormat(), PixelFormat::RGB888);
    EXPECT_EQ(image.getWidth(), 30);
    EXPECT_EQ(image.getHeight(), 30);
    // The decoded picture is the real 30 x 30, not the 32 x 32 of its blocks.
    ASSERT_EQ(image.getDataLen(), 30 * 30 * 3);
    EXPECT_EQ(image.getData()[0], 0x8A);
    EXPECT_EQ(image.getData()[30 * 30 * 3 - 1], 0x8A);
}

constexpr uint64_t kPvr3Rgba8888 = 0x0808080861626772ull;  // "rgba" then 8, 8, 8, 8

TEST(ImagePvr, Version3LevelsAtTheTwoBlockMinimum) {
    // The last header argument 0x02 marks the pixels premultiplied, as the checks below and the
    // straight-alpha case further down show.
    Bytes file = dk::test::pvr3Header(kPvr3Rgba8888, 8, 8, 3, 0x02);
    // Level sizes for 8 x 8 RGBA are 256, then 64 for 4 x 4 and 16 for 2 x 2; each byte holds its
    // own offset, wrapping past 255.
    for (int i = 0; i < 256 + 64 + 16; ++i) file.push_back(static_cast<uint8_t>(i));
    Image image;
    ASSERT_TRUE(decodes(image, file));
    EXPECT_EQ(image.getRenderFormat(), PixelFormat::RGBA8888);
    EXPECT_TRUE(image.hasPremultipliedAlpha());
    ASSERT_EQ(image.getNumberOfMipmaps(), 3);
    const dk::MipmapInfo* levels = image.getMipmaps();
    EXPECT_EQ(levels[0].len, 256);
    EXPECT_EQ(levels[1].len, 64);
    EXPECT_EQ(levels[2].len, 16);
    // The levels sit back to back in one buffer.
    EXPECT_EQ(levels[1].address, levels[0].address + 256);
    // The third level starts at offset 320, which wraps to 64 as a byte.
    EXPECT_EQ(levels[2].address[0], static_cast<uint8_t>(256 + 64));
}

TEST(ImagePvr, Version2UncompressedAndPvrtcInSoftware) {
    Bytes rgba = dk::test::pvr2Header(0x12, 4, 4, 64 + 16);
    rgba.resize(rgba.size() + 80, 7);
    Image plain;
    ASSERT_TRUE(decodes(plain, rgba));
    EXPECT_EQ(plain.getRenderFormat(), PixelFormat::RGBA8888);
    ASSERT_EQ(plain.getNumberOfMipmaps(), 2);
    EXPECT_EQ(plain.getMipmaps()[0].len, 64);
    EXPECT_EQ(plain.getMipmaps()[1].len, 16);

    // PVRTC 4 bpp, 8 x 8 with two levels of 2 x 2 blocks: decoded to RGBA in buffers of their own.
    Bytes pvrtc = dk::test::pvr2Header(0x19, 8, 8, 64);
    // Eight 8-byte blocks fill both levels' 32 bytes.
    for (int i = 0; i < 8; ++i) {
        const uint8_t block[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x80, 0xFF, 0xFF};  // all colour B (white)
        pvrtc.insert(pvrtc.end(), block, block + 8);
    }
    Image decoded;
    ASSERT_TRUE(decodes(decoded, pvrtc));
    EXPECT_EQ(decoded.getRenderFormat(), PixelFormat::RGBA8888);
    ASSERT_EQ(decoded.getNumberOfMipmaps(), 2);
    // The software path gives each level an RGBA buffer, 256 and 64 bytes, while getData and
    // getDataLen describe level 0 only.
    EXPECT_EQ(decoded.getMipmaps()[0].len, 8 * 8 * 4);
    EXPECT_EQ(decoded.getMipmaps()[1].len, 4 * 4 * 4);
    EXPECT_EQ(decoded.getData(), decoded.getMipmaps()[0].address);
    EXPECT_EQ(decoded.getDataLen(), 256);
    EXPECT_EQ(Bytes(decoded.getData(), decoded.getData() + 4), (Bytes{255, 255, 255, 255}));
}

TEST(ImagePvr, Version3Etc1InSoftware) {
    // 8 x 8 pixels need 2 x 2 blocks of 8 bytes.
    Bytes file = dk::test::pvr3Header(6, 8, 8, 1);
    for (int i = 0; i < 4; ++i) file.insert(file.end(), {0x88, 0x88, 0x88, 0, 0, 0, 0, 0});
    Image image;
    ASSERT_TRUE(decodes(image, file));
    EXPECT_EQ(image.getRenderFormat(), PixelFormat::RGB888);
    ASSERT_EQ(image.getNumberOfMipmaps(), 1);
    EXPECT_EQ(image.getDataLen(), 8 * 8 * 3);
    // The last byte shows that the whole picture was written, not just the first block.
    EXPECT_EQ(image.getData()[8 * 8 * 3 - 1], 0x8A);
}

TEST(ImageDds, ZeroMipmapsMeansOneLevel) {
    // A mipmap count of 0 in the header.
    Bytes file = dk::test::ddsHeader("DXT1", 4, 4, 0);
    file.insert(file.end(), {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0});  // red, index 0
    Image image;
    ASSERT_TRUE(decodes(image, file));
    EXPECT_EQ(image.getFileType(), Image::Format::S3TC);
    EXPECT_EQ(image.getRenderFormat(), PixelFormat::RGBA8888);
    ASSERT_EQ(image.getNumberOfMipmaps(), 1);
    // One 4 x 4 level decoded to RGBA is 64 bytes.
    EXPECT_EQ(image.getMipmaps()[0].len, 64);
    EXPECT_EQ(Bytes(image.getData(), image.getData() + 4), (Bytes{248, 0, 0, 255}));
}

TEST(ImageDds, LevelsAreDecodedOneAfterAnother) {
    Bytes file = dk::test::ddsHeader("DXT5", 8, 8, 4);
    // DXT5 blocks are 16 bytes: 4 blocks for 8 x 8, then one each for 4 x 4, 2 x 2 and 1 x 1,
    // which still take a whole block.
    file.resize(file.size() + 16 * 4 + 16 + 16 + 16, 0);
    Image image;
    ASSERT_TRUE(decodes(image, file));
    ASSERT_EQ(image.getNumberOfMipmaps(), 4);
    // 64 + 16 + 4 + 1 = 85 decoded pixels at 4 bytes each, 340 bytes in one buffer.
    EXPECT_EQ(image.getDataLen(), (64 + 16 + 4 + 1) * 4);
    EXPECT_EQ(image.getMipmaps()[3].len, 4);
    // The 1 x 1 level starts after the first three: 84 x 4 = 336 bytes in.
    EXPECT_EQ(image.getMipmaps()[3].address, image.getData() + (64 + 16 + 4) * 4);
}

TEST(ImageKtx, AtcDecodedInSoftware) {
    Bytes file = dk::test::ktxHeader(0x8C92, 4, 4, 1);
    file.insert(file.end(), {8, 0, 0, 0});  // the level's size word
    file.insert(file.end(), {0x00, 0x7C, 0, 0, 0, 0, 0, 0});  // c0: third byte 248, index 0
    Image image;
    ASSERT_TRUE(decodes(image, file));
    EXPECT_EQ(image.getFileType(), Image::Format::ATITC);
    EXPECT_EQ(image.getRenderFormat(), PixelFormat::RGBA8888);
    ASSERT_EQ(image.getNumberOfMipmaps(), 1);
    EXPECT_EQ(Bytes(image.getData(), image.getData() + 4), (Bytes{0, 0, 248, 255}));
}

TEST(ImageTga, FormatsByTypeAndDepth) {
    struct Case {
        int type;
        int depth;
        bool ok;
        PixelFormat format;
    };
    const Case cases[] = {{2, 32, true, PixelFormat::RGBA8888}, {2, 24, true, PixelFormat::RGB888},
                          {2, 16, true, PixelFormat::RGB5A1},   {3, 8, true, PixelFormat::I8},
                          {2, 8, false, PixelFormat::NONE},     {3, 16, false, PixelFormat::NONE}};
    for (const Case& c : cases) {
        // TGA header: byte 2 is the image type, bytes 12 and 14 the low bytes of width and height
        // (2 x 2 here), byte 16 the bits per pixel; four pixels of data follow.
        Bytes file(18, 0);
        file[2] = static_cast<uint8_t>(c.type);
        file[12] = 2;
        file[14] = 2;
        file[16] = static_cast<uint8_t>(c.depth);
        file.resize(18 + 4 * c.depth / 8, 0x33);
        Image image;
        // Type 2 at 8 bits and type 3 at 16 bits are refused.
        EXPECT_EQ(decodes(image, file), c.ok) << c.type << "/" << c.depth;
        if (c.ok) {
            EXPECT_EQ(image.getFileType(), Image::Format::TGA);
            EXPECT_EQ(image.getRenderFormat(), c.format);
            // 4 pixels at depth / 8 bytes each.
            EXPECT_EQ(image.getDataLen(), 4 * c.depth / 8);
        }
    }
}

TEST(ImageFailures, UnsupportedOrRejectedData) {
    Image image;
    const Bytes tiff = {0x49, 0x49, 0x2A, 0x00, 8, 0, 0, 0, 0, 0};
    EXPECT_FALSE(decodes(image, tiff));
    // The format is recorded even though the decode fails.
    EXPECT_EQ(image.getFileType(), Image::Format::TIFF);
    const Bytes random = {0x13, 0x57, 0x9B, 0xDF, 0x24, 0x68, 0xAC, 0xE0, 0x11, 0x22};
    EXPECT_FALSE(decodes(image, random));
    // A null pointer and a zero length are both refused.
    EXPECT_FALSE(image.initWithImageData(nullptr, 10));
    EXPECT_FALSE(image.initWithImageData(tiff.data(), 0));
}

// Every header field is checked against the data: short files and lying headers give false without
// reading or allocating past what the data holds (the sanitizer build checks the "without").
TEST(ImageFailures, TruncatedAndLyingHeaders) {
    const Bytes png = rgbaPng();
    Bytes hugePng = png;  // IHDR width 100000, CRC fixed
    hugePng[16] = 0x00, hugePng[17] = 0x01, hugePng[18] = 0x86, hugePng[19] = 0xA0;
    // The PNG CRC covers the chunk type and the 13 IHDR bytes, 17 bytes from offset 12, and is
    // stored big-endian straight after them at 29.
    const uint32_t crc = crc32(0, &hugePng[12], 17);
    for (int i = 0; i < 4; ++i) hugePng[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));

    Bytes colour(32 * 32 * 3, 90);
    const Bytes jpeg = dk::test::makeJpeg(32, 32, false, colour);
    const Bytes webp = dk::test::makeWebp(2, 1, true, {1, 2, 3, 4, 5, 6, 7, 8});

    Bytes pvr2Short = dk::test::pvr2Header(0x12, 4, 4, 64);
    pvr2Short.resize(pvr2Short.size() + 63);  // header promises 64 bytes
    Bytes pvr2Level = dk::test::pvr2Header(0x12, 4, 4, 32);
    pvr2Level.resize(pvr2Level.size() + 32);  // a 4 x 4 RGBA level needs 64
    Bytes pvr3Short = dk::test::pvr3Header(kPvr3Rgba8888, 8, 8, 3);
    pvr3Short.resize(pvr3Short.size() + 256 + 64);  // third level missing
    // The last argument makes the header's metadata length run far past the data.
    Bytes pvr3Meta = dk::test::pvr3Header(kPvr3Rgba8888, 2, 2, 1, 0, 0x7FFFFFFF);
    pvr3Meta.resize(pvr3Meta.size() + 16);
    // 17 levels claimed for a 2 x 2 picture, with 16 bytes for each behind the header.
    Bytes pvr3Levels = dk::test::pvr3Header(kPvr3Rgba8888, 2, 2, 17);
    pvr3Levels.resize(pvr3Levels.size() + 17 * 16);
    Bytes pvr3Huge = dk::test::pvr3Header(kPvr3Rgba8888, 100000, 2, 1);
    pvr3Huge.resize(pvr3Huge.size() + 64);
    Bytes pvr3Pvrtc = dk::test::pvr3Header(3, 16, 16, 1);
    pvr3Pvrtc.resize(pvr3Pvrtc.size() + 100);  // 128 needed

    Bytes ddsShort = dk::test::ddsHeader("DXT1", 4, 4, 1);
    ddsShort.resize(100);
    // 4096 x 4096 in DXT1 is 1024 x 1024 blocks of 8 bytes, 8 MiB, yet only 8 bytes follow.
    Bytes ddsBig = dk::test::ddsHeader("DXT1", 4096, 4096, 1);
    ddsBig.resize(ddsBig.size() + 8);
    // 1000 levels claimed for a 4 x 4 picture.
    Bytes ddsLevels = dk::test::ddsHeader("DXT1", 4, 4, 1000);
    ddsLevels.resize(ddsLevels.size() + 8000);
    Bytes ddsFourCC = dk::test::ddsHeader("ABCD", 4, 4, 1);
    ddsFourCC.resize(ddsFourCC.size() + 16);

    Bytes ktxShort = dk::test::ktxHeader(0x8C92, 4, 4, 1);
    ktxShort.resize(40);
    // A key-value length of 0xFFFFFFF0 points far past the end.
    Bytes ktxKeyValue = dk::test::ktxHeader(0x8C92, 4, 4, 1, 0xFFFFFFF0u);
    ktxKeyValue.resize(ktxKeyValue.size() + 12);
    Bytes ktxFormat = dk::test::ktxHeader(0x1234, 4, 4, 1);
    ktxFormat.resize(ktxFormat.size() + 12);
    // 1024 x 1024 is 256 x 256 blocks, with 20 bytes behind the header.
    Bytes ktxBig = dk::test::ktxHeader(0x8C93, 1024, 1024, 1);
    ktxBig.resize(ktxBig.size() + 20);

    // One 8-byte block short of the 512 that a 32 x 32 encoding needs.
    Bytes pkmShort = dk::test::pkmFile(30, 30, 32, 32, 8 * 8 * 8 - 8);
    Bytes pkmZero = dk::test::pkmFile(0, 0, 0, 0, 0);

    Bytes tgaShort(18, 0);
    // Type 2, 100 x 100 at 32 bits needs 40,000 bytes of pixels; 1,000 are given.
    tgaShort[2] = 2, tgaShort[12] = 100, tgaShort[14] = 100, tgaShort[16] = 32;
    tgaShort.resize(18 + 1000);

    struct Case {
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {
        {"PNG cut in half", Bytes(png.begin(), png.begin() + png.size() / 2)},
        {"PNG header only", Bytes(png.begin(), png.begin() + 33)},
        {"PNG wider than any texture", hugePng},
        {"JPEG cut in half", Bytes(jpeg.begin(), jpeg.begin() + jpeg.size() / 2)},
        {"JPEG header only", Bytes(jpeg.begin(), jpeg.begin() + 20)},
        {"WebP cut", Bytes(webp.begin(), webp.end() - 4)},
        {"PVR2 shorter than its data length", pvr2Short},
        {"PVR2 level short of its pixels", pvr2Level},
        {"PVR3 level missing", pvr3Short},
        {"PVR3 metadata past the end", pvr3Meta},
        {"PVR3 17 levels", pvr3Levels},
        {"PVR3 wider than any texture", pvr3Huge},
        {"PVR3 PVRTC data short", pvr3Pvrtc},
        {"DDS header cut", ddsShort},
        {"DDS blocks missing", ddsBig},
        {"DDS 1000 levels", ddsLevels},
        {"DDS unknown FourCC", ddsFourCC},
        {"KTX header cut", ktxShort},
        {"KTX key-value data past the end", ktxKeyValue},
        {"KTX not ATC", ktxFormat},
        {"KTX blocks missing", ktxBig},
        {"PKM blocks missing", pkmShort},
        {"PKM zero size", pkmZero},
        {"TGA pixels missing", tgaShort},
    };
    for (const Case& c : cases) {
        Image image;
        EXPECT_FALSE(decodes(image, c.bytes)) << c.name;
    }
}

TEST(ImageRawData, CopiesRgbaOfTheGivenSize) {
    const Bytes pixels = rgbaPixels(2, 2);
    Image image;
    // 16 bytes for 2 x 2 at 8 bits per component; the last argument marks the pixels
    // premultiplied.
    ASSERT_TRUE(image.initWithRawData(pixels.data(), 16, 2, 2, 8, true));
    EXPECT_EQ(image.getRenderFormat(), PixelFormat::RGBA8888);
    EXPECT_TRUE(image.hasPremultipliedAlpha());
    EXPECT_EQ(Bytes(image.getData(), image.getData() + 16), pixels);
    EXPECT_EQ(image.getBitsPerPixel(), 32);

    Image refused;
    // A zero width is refused.
    EXPECT_FALSE(refused.initWithRawData(pixels.data(), 16, 0, 2, 8));
    EXPECT_FALSE(refused.initWithRawData(pixels.data(), 15, 2, 2, 8));  // shorter than 2 x 2 x 4
}

TEST(ImageFile, ReadsFromAFullPath) {
    const std::string path = dk::test::makeTempDir("image") + "/plain.png";
    const Bytes png = rgbaPng();
    // The temporary stream is closed, and so flushed, at the end of the statement, before the file
    // is read.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
    Image image;
    ASSERT_TRUE(image.initWithFullPath(path));
    EXPECT_EQ(image.getFilePath(), path);
    EXPECT_EQ(image.getWidth(), 2);
    Image missing;
    // A path that does not exist makes initWithImageFile fail.
    EXPECT_FALSE(missing.initWithImageFile(path + ".missing"));
}

// The readers ask the configuration what the GPU takes, as the texture upload does: formats, sizes
// that are not powers of two, and the largest side.
class ImageCapabilities : public ::testing::Test {
protected:
    // Each test starts with no GPU described and leaves none behind for the next.
    void SetUp() override { dk::Configuration::destroyInstance(); }
    void TearDown() override { dk::Configuration::destroyInstance(); }

    // Describes a GPU with this largest texture side and these extensions.
    static void describeGpu(GLint maxTextureSize, const char* extensions) {
        dk::Configuration::GPUSource source;
        // Only GL_EXTENSIONS varies; every other string reads "test".
        source.getString = [extensions](GLenum name) -> const char* {
            return name == GL_EXTENSIONS ? extensions : "test";
        };
        // Only GL_MAX_TEXTURE_SIZE is answered; every other integer is 0.
        source.getInteger = [maxTextureSize](GLenum name) -> GLint {
            return name == GL_MAX_TEXTURE_SIZE ? maxTextureSize : 0;
        };
        // No GL function can be looked up.
        source.getProcAddress = [](const char*) -> void* { return nullptr; };
        dk::Configuration::getInstance()->gatherGPUInfo(source);
    }
};

TEST_F(ImageCapabilities, LargestSideIsTheGpusOnceDescribed) {
    const Bytes wide = dk::test::makePng({100, 2, PNG_COLOR_TYPE_RGBA, 8, rgbaPixels(100, 2), {}, {}});
    Image undescribed;
    EXPECT_TRUE(decodes(undescribed, wide)) << "only the decoding bound applies before a GPU is known";
    describeGpu(64, "");
    Image small;
    // 100 pixels exceed a largest side of 64.
    EXPECT_FALSE(decodes(small, wide));
    describeGpu(128, "");
    Image large;
    EXPECT_TRUE(decodes(large, wide));
    describeGpu(1 << 20, "");
    Image huge;  // 20000 wide: the decoding bound holds whatever the GPU says
    Bytes hugePng = dk::test::makePng({2, 2, PNG_COLOR_TYPE_RGBA, 8, rgbaPixels(2, 2), {}, {}});
    hugePng[16] = 0x00, hugePng[17] = 0x00, hugePng[18] = 0x4E, hugePng[19] = 0x20;
    // The CRC is recomputed so that the file is refused for its size, not for a bad checksum.
    const uint32_t crc = crc32(0, &hugePng[12], 17);
    for (int i = 0; i < 4; ++i) hugePng[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    EXPECT_FALSE(decodes(huge, hugePng));
}

TEST_F(ImageCapabilities, PvrFormatsAndSizesFollowTheConfiguration) {
    Bytes npot = dk::test::pvr2Header(0x12, 6, 4, 6 * 4 * 4);
    npot.resize(npot.size() + 6 * 4 * 4, 9);
    Bytes bgra = dk::test::pvr2Header(0x1A, 4, 4, 64);
    bgra.resize(bgra.size() + 64, 9);
    Bytes pvrtc = dk::test::pvr2Header(0x19, 8, 8, 32);
    pvrtc.resize(pvrtc.size() + 32, 0);

    struct Case {
        const char* what;
        bool described;
        const char* extensions;
        const Bytes* file;
        bool decodes;
        PixelFormat format;
    };
    // Before any GPU is described a 6 x 4 size, not a power of two, is refused; once described,
    // even with no extensions, it is accepted. BGRA needs its extension, and PVRTC is decoded to
    // RGBA unless the PVRTC extension keeps it compressed.
    const Case cases[] = {
        {"6 x 4 before the GPU is described", false, "", &npot, false, PixelFormat::NONE},
        {"6 x 4 once it is", true, "", &npot, true, PixelFormat::RGBA8888},
        {"BGRA without the extension", true, "", &bgra, false, PixelFormat::NONE},
        {"BGRA with it", true, "GL_IMG_texture_format_BGRA8888", &bgra, true, PixelFormat::BGRA8888},
        {"PVRTC in software", true, "", &pvrtc, true, PixelFormat::RGBA8888},
        {"PVRTC kept compressed", true, "GL_IMG_texture_compression_pvrtc", &pvrtc, true, PixelFormat::PVRTC4A},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The configuration is rebuilt for each case so that one case's extensions do not carry
        // into the next; undescribed cases leave it empty.
        dk::Configuration::destroyInstance();
        if (c.described) describeGpu(4096, c.extensions);
        Image image;
        ASSERT_EQ(decodes(image, *c.file), c.decodes);
        if (c.decodes) {
            EXPECT_EQ(image.getRenderFormat(), c.format);
        }
    }
}

}  // namespace

namespace {

// An uncompressed PVR version 3 texture of w x h RGBA pixels (premultiplied), its pixels counting up.
Bytes rgbaTexture(int w, int h, int mipmaps = 1) {
    Bytes file = dk::test::pvr3Header(kPvr3Rgba8888, w, h, mipmaps, 0x02);
    // Pixel bytes i x 7, wrapping; only the first level's pixels are written, whatever mipmaps
    // says.
    for (int i = 0; i < w * h * 4; ++i) file.push_back(static_cast<uint8_t>(i * 7));
    return file;
}

Bytes packed(const Bytes& payload) { return dk::ZipUtils::makeZstdDKZ(payload.data(), payload.size(), 3); }

TEST(ImageContainers, ZstdPackedTextureDecodesLikeTheBareFile) {
    const Bytes bare = rgbaTexture(40, 24);
    Image plain, fromContainer;
    ASSERT_TRUE(decodes(plain, bare));
    // The decoded-bytes total covers the whole process, so only its growth over this one decode is
    // checked: 40 x 24 x 4 = 3840.
    const uint64_t before = Image::getDecodedBytesTotal();
    ASSERT_TRUE(decodes(fromContainer, packed(bare)));
    EXPECT_EQ(Image::getDecodedBytesTotal() - before, 40u * 24u * 4u);
    EXPECT_EQ(fromContainer.getFileType(), Image::Format::PVR);
    EXPECT_EQ(fromContainer.getRenderFormat(), PixelFormat::RGBA8888);
    EXPECT_TRUE(fromContainer.hasPremultipliedAlpha());
    ASSERT_EQ(fromContainer.getWidth(), 40);
    ASSERT_EQ(fromContainer.getHeight(), 24);
    ASSERT_EQ(fromContainer.getDataLen(), 40 * 24 * 4);
    EXPECT_EQ(std::memcmp(fromContainer.getData(), plain.getData(), 40 * 24 * 4), 0);
    ASSERT_EQ(fromContainer.getNumberOfMipmaps(), 1);
    // Level 0 shares the image's data buffer.
    EXPECT_EQ(fromContainer.getMipmaps()[0].address, fromContainer.getData());
}

TEST(ImageTextureHeader, AnnouncedWithoutUnpackingThePixels) {
    for (const bool inContainer : {false, true}) {
        const Bytes file = inContainer ? packed(rgbaTexture(300, 20)) : rgbaTexture(300, 20);
        Image::TextureHeader header;
        // Size, format and premultiplication come from the header, whether bare or inside a zstd
        // container.
        ASSERT_TRUE(Image::readTextureHeader(file.data(), file.size(), header)) << inContainer;
        EXPECT_EQ(header.width, 300);
        EXPECT_EQ(header.height, 20);
        EXPECT_EQ(header.format, PixelFormat::RGBA8888);
        EXPECT_TRUE(header.premultipliedAlpha);
    }
    // Flag 0 instead of 0x02: straight alpha.
    Bytes straight = dk::test::pvr3Header(kPvr3Rgba8888, 2, 2, 1, 0);
    straight.resize(straight.size() + 16);
    Image::TextureHeader header;
    ASSERT_TRUE(Image::readTextureHeader(straight.data(), straight.size(), header));
    EXPECT_FALSE(header.premultipliedAlpha);
}

TEST(ImageTextureHeader, RefusesWhatCannotBeAnnouncedOrIsShortOfItsPixels) {
    // Each case below is one reason readTextureHeader returns false: a file it does not announce,
    // more than one level, PVRTC blocks, pixels one byte short, or a container it does not read
    // through.
    Bytes twoLevels = rgbaTexture(8, 8, 2);
    Bytes pvrtc = dk::test::pvr3Header(3, 16, 16, 1);
    pvrtc.resize(pvrtc.size() + 128);
    Bytes shortOfPixels = rgbaTexture(16, 16);
    shortOfPixels.resize(shortOfPixels.size() - 1);
    // A DKZ container that the case list calls zlib, which readTextureHeader refuses.
    const Bytes zlibContainer{'D', 'K', 'Z', '!', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 1, 2, 3, 4};
    // A zstd frame cut to 30 bytes, inside the texture header.
    const Bytes cutFrame = [] {
        Bytes p = packed(rgbaTexture(64, 64));
        p.resize(30);
        return p;
    }();
    // A frame whose six-byte content is shorter than a texture header.
    const Bytes tinyFrame = packed(Bytes{'P', 'V', 'R', 3, 0, 0});
    struct Case {
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {
        {"a PNG", rgbaPng()},
        {"two levels", twoLevels},
        {"PVRTC blocks", pvrtc},
        {"a byte short of its pixels", shortOfPixels},
        {"short of its pixels in a container", packed(shortOfPixels)},
        {"a zlib container", zlibContainer},
        {"a frame cut inside the header", cutFrame},
        {"a frame shorter than the header", tinyFrame},
        {"nothing", Bytes{}},
    };
    for (const Case& c : cases) {
        Image::TextureHeader header;
        EXPECT_FALSE(Image::readTextureHeader(c.bytes.data(), c.bytes.size(), header)) << c.name;
    }
}

// --- The pixel budget ---

// Peak resident memory of this process, in KiB.
long peakResidentKb() {
    // VmHWM is the peak resident set size, in kB, after the six-character label; atol skips the
    // spaces before the figure.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    // -1 when no VmHWM line is found.
    return -1;
}

// One decode run in a child process: a reader that takes far too much memory shows as a figure or a
// dead child, not as a swollen or killed test process.
struct IsolatedDecode {
    bool reported = false;  // false: the child died before it could say
    bool decoded = false;
    long peakGrowthKb = 0;  // how far the child's peak resident memory rose over the decode
    std::string log;  // what the decode wrote to standard output
};

IsolatedDecode decodeInChild(const Bytes& file) {
    IsolatedDecode result;
    const std::string logPath = dk::test::makeTempDir("image-budget") + "/out.txt";
    int channel[2];
    // Without a pipe nothing can be reported, so reported stays false.
    if (pipe(channel) != 0) return result;
    // Flushed before fork so that output buffered so far is not written a second time by the
    // child.
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        // The child's standard output goes to a file, so the parent can read the log once the
        // child has ended.
        const int out = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out >= 0) dup2(out, STDOUT_FILENO);
        // The peak starts again from what the child holds now.
        std::ofstream("/proc/self/clear_refs") << "5";
        // Read after the reset, so the difference is what the decode added to the peak.
        const long before = peakResidentKb();
        Image image;
        const long decoded = decodes(image, file) ? 1 : 0;
        const long report[2] = {decoded, peakResidentKb() - before};
        // Two longs: 1 or 0 for the decode, then the growth in KiB.
        const bool written = write(channel[1], report, sizeof report) == static_cast<ssize_t>(sizeof report);
        // _exit skips the exit-time cleanup of the state copied from the parent, such as static
        // destructors; the status only says whether the report was written.
        _exit(written ? 0 : 1);
    }
    // With the parent's write end closed, a child that dies before writing leaves read at end of
    // file, and reported stays false.
    close(channel[1]);
    long report[2] = {0, 0};
    // child > 0 guards against a failed fork, which returns -1 and starts no child.
    result.reported = child > 0 && read(channel[0], report, sizeof report) == static_cast<ssize_t>(sizeof report);
    close(channel[0]);
    // Reaps the child before its log is read.
    if (child > 0) waitpid(child, nullptr, 0);
    result.decoded = report[0] != 0;
    result.peakGrowthKb = report[1];
    std::ostringstream text;
    text << std::ifstream(logPath).rdbuf();
    result.log = text.str();
    return result;
}

std::string budgetRefusal(const char* format, int width, int height) {
    // The exact refusal text that the tests look for in the log.
    return "the " + std::string(format) + " declares " + std::to_string(width) + " x " + std::to_string(height) +
        " pixels, over the budget of " + std::to_string(Image::PIXELS_MAX) + " pixels";
}

// Files of a few dozen bytes that declare a 16384 x 16384 picture (a gigabyte of pixels) are refused
// from their headers: memory hardly moves and the refusal says why.
TEST(ImageBudget, TinyFilesDeclaringAHugePictureAreRefusedFromTheirHeaders) {
    // 16 MiB: a decode that allocated the declared gigabyte would rise far past this.
    constexpr long kSmallGrowthKb = 16 * 1024;
    struct Case {
        const char* format;
        Bytes file;
    };
    const Case cases[] = {
        {"JPEG", dk::test::progressiveJpegHeader(16384, 16384)},
        {"WebP", dk::test::oneColourLosslessWebp(16384, 16384)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        // The declared size must come from a file under 200 bytes.
        EXPECT_LT(c.file.size(), 200u);
        const IsolatedDecode run = decodeInChild(c.file);
        ASSERT_TRUE(run.reported) << "the decoding process died";
        EXPECT_FALSE(run.decoded);
        EXPECT_LT(run.peakGrowthKb, kSmallGrowthKb);
        EXPECT_NE(run.log.find(budgetRefusal(c.format, 16384, 16384)), std::string::npos) << run.log;
    }
}

// Every reader asks the budget from the header alone: no format's declared size gets past it.
TEST(ImageBudget, EveryFormatRefusesADeclaredSizeOverTheBudget) {
    // 8192 x 4096 = 33,554,432 pixels.
    constexpr int kWidth = 8192;
    constexpr int kHeight = 4096;  // twice the budget, each side within the largest
    Bytes png = rgbaPng();
    for (int i = 0; i < 2; ++i) {
        const uint32_t side = i == 0 ? kWidth : kHeight;
        // IHDR width then height, big-endian at bytes 16 and 20.
        for (int b = 0; b < 4; ++b) png[16 + 4 * i + b] = static_cast<uint8_t>(side >> (24 - 8 * b));
    }
    // Recomputed as for the oversized PNG above, so only the size can cause the refusal.
    const uint32_t crc = crc32(0, &png[12], 17);
    for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    Bytes tga(18, 0);
    tga[2] = 10, tga[16] = 32;  // run-length, 32 bits
    // TGA stores width and height little-endian at bytes 12 and 14.
    tga[12] = kWidth & 0xFF, tga[13] = kWidth >> 8, tga[14] = kHeight & 0xFF, tga[15] = kHeight >> 8;
    // Only a single packet follows the header, so the size the header declares is what must be
    // refused.
    tga.insert(tga.end(), {0xFF, 1, 2, 3, 4});

    struct Case {
        const char* format;
        Bytes file;
    };
    // The second PVR case is a version 2 header with no data behind it.
    const Case cases[] = {
        {"PNG", png},
        {"JPEG", dk::test::progressiveJpegHeader(kWidth, kHeight)},
        {"WebP", dk::test::oneColourLosslessWebp(kWidth, kHeight)},
        {"PVR", dk::test::pvr3Header(kPvr3Rgba8888, kWidth, kHeight, 1)},
        {"PVR", dk::test::pvr2Header(0x12, kWidth, kHeight, 0)},
        {"PKM", dk::test::pkmFile(kWidth, kHeight, kWidth, kHeight, 8)},
        {"DDS", dk::test::ddsHeader("DXT1", kWidth, kHeight, 1)},
        {"KTX", dk::test::ktxHeader(0x8C92, kWidth, kHeight, 1)},
        {"TGA", tga},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        testing::internal::CaptureStdout();
        Image image;
        const bool decoded = decodes(image, c.file);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(decoded);
        // Each reader logs the same refusal text, naming its own format.
        EXPECT_NE(log.find(budgetRefusal(c.format, kWidth, kHeight)), std::string::npos) << log;
    }
}

// Pictures up to the budget decode, in every shape the largest side allows; a row or column more is
// refused.
TEST(ImageBudget, PicturesUpToTheBudgetDecodeAndOneRowMoreIsRefused) {
    struct Case {
        int width;
        int height;
        bool decodes;
    };
    // 4096 x 4096 and 16384 x 1024 are both 16,777,216 pixels and decode; one more column or row
    // is refused, so the budget limits the pixel count, not either side.
    const Case cases[] = {
        {4096, 4096, true},
        {4097, 4096, false},
        {16384, 1024, true},
        {16384, 1025, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        testing::internal::CaptureStdout();
        Image image;
        const bool decoded = decodes(image, dk::test::oneColourLosslessWebp(c.width, c.height));
        const std::string log = testing::internal::GetCapturedStdout();
        ASSERT_EQ(decoded, c.decodes);
        if (!c.decodes) {
            EXPECT_NE(log.find(budgetRefusal("WebP", c.width, c.height)), std::string::npos) << log;
            continue;
        }
        EXPECT_EQ(image.getWidth(), c.width);
        EXPECT_EQ(image.getHeight(), c.height);
        ASSERT_EQ(image.getDataLen(), int64_t{c.width} * c.height * 4);
        const unsigned char* last = image.getData() + image.getDataLen() - 4;
        // The picture's one colour reads as opaque black at the first and last pixel, so the whole
        // buffer was filled.
        EXPECT_EQ(Bytes(image.getData(), image.getData() + 4), (Bytes{0, 0, 0, 255}));
        EXPECT_EQ(Bytes(last, last + 4), (Bytes{0, 0, 0, 255}));
    }
}

// A progressive JPEG keeps all its coefficients while it is read: libjpeg's memory is capped, and a
// colour picture at the budget with every component at full resolution (the most it can keep) fits.
TEST(ImageBudget, ProgressiveJpegAtTheBudgetDecodes) {
    const int side = 4096;
    // 4096 x 4096 RGB, every byte 150.
    const Bytes rgb(static_cast<size_t>(side) * side * 3, 150);
    const Bytes file = dk::test::makeProgressiveJpeg(side, side, rgb);
    ASSERT_FALSE(file.empty());
    Image image;
    ASSERT_TRUE(decodes(image, file));
    EXPECT_EQ(image.getWidth(), side);
    EXPECT_EQ(image.getHeight(), side);
    ASSERT_EQ(image.getDataLen(), int64_t{side} * side * 3);
    // The last byte, checked with room for JPEG's loss.
    EXPECT_NEAR(image.getData()[image.getDataLen() - 1], 150, 2);
}

// Every scan walks the whole picture again, however few bytes it holds: a progression that refines
// what is already whole is refused at its first such scan, and a long honest one past 100 scans.
TEST(ImageHostile, JpegScansAreBounded) {
    using dk::test::JpegScan;
    // Every AC coefficient in a scan of its own, then its refinement: `refined` of them refined.
    auto oneByOne = [](int refined) {
        // One DC scan, 63 AC scans of one coefficient each, then `refined` refinement scans: 1 +
        // 63 + 36 = 100 scans, while 37 gives 101.
        std::vector<JpegScan> scans = {{0, 0, 0, 0}};
        for (int k = 1; k <= 63; ++k) scans.push_back({k, k, 0, 1});
        for (int k = 1; k <= refined; ++k) scans.push_back({k, k, 1, 0});
        return scans;
    };
    struct Case {
        const char* name;
        std::vector<JpegScan> scans;
        bool read;
    };
    const Case cases[] = {
        {"DC, AC's upper bits, AC's last bit", dk::test::repeatedRefinementScans(0), true},
        {"the last bit sent twice", dk::test::repeatedRefinementScans(1), false},
        {"the last bit sent 1,000 times more", dk::test::repeatedRefinementScans(1000), false},
        {"100 scans, each coefficient alone", oneByOne(36), true},
        {"101 scans, each coefficient alone", oneByOne(37), false},
        {"127 scans, each coefficient alone", oneByOne(63), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 64 x 48 grey; a readable case gives 128 at both ends.
        const Bytes file = dk::test::greyProgressiveJpeg(64, 48, c.scans);
        Image image;
        ASSERT_EQ(decodes(image, file), c.read);
        if (!c.read) continue;
        EXPECT_EQ(image.getRenderFormat(), PixelFormat::I8);
        ASSERT_EQ(image.getDataLen(), 64 * 48);
        EXPECT_EQ(image.getData()[0], 128);
        EXPECT_EQ(image.getData()[64 * 48 - 1], 128);
    }
}

// A first scan sent again, which libjpeg takes without a warning, walks the picture again each time:
// files as encoders write them and files at the bound on the scans' work are read whole, one scan
// more is refused as it starts, well before a hundred scans.
TEST(ImageHostile, JpegScansWorkIsBounded) {
    // The helper builds its cases from the same PIXELS_MAX the reader prices the work against,
    // each with its expected outcome.
    for (const dk::test::JpegScanWorkCase& c : dk::test::jpegScanWorkCases(Image::PIXELS_MAX)) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.file.empty());
        testing::internal::CaptureStdout();
        Image image;
        const bool read = decodes(image, c.file);
        const std::string log = testing::internal::GetCapturedStdout();
        ASSERT_EQ(read, c.read) << log;
        if (!c.read) {
            EXPECT_NE(log.find("scans code more than 32 samples a pixel of the largest picture; refused"),
                      std::string::npos)
                << log;
            // A refused decode leaves no data behind.
            EXPECT_EQ(image.getData(), nullptr);
            continue;
        }
        EXPECT_EQ(image.getWidth(), c.width);
        ASSERT_EQ(image.getHeight(), c.height);
        ASSERT_EQ(image.getDataLen(), int64_t{c.width} * c.height * 3);
        EXPECT_NEAR(image.getData()[0], 120, 1);
        EXPECT_NEAR(image.getData()[image.getDataLen() - 1], 120, 1);
    }
}

// An arithmetic-coded scan can decide every coefficient of every block for next to no bytes, beyond
// what the bound on the scans' work prices: such a file is refused from its header, and the same
// picture Huffman-coded is read.
TEST(ImageHostile, ArithmeticCodedJpegIsRefused) {
    constexpr int kWidth = 48;
    constexpr int kHeight = 32;
    // Each case pairs the same picture coded both ways.
    for (const auto& c : dk::test::huffmanAndArithmeticJpegs(kWidth, kHeight)) {
        SCOPED_TRACE(c.name);
        Image huffman;
        ASSERT_TRUE(decodes(huffman, c.huffman));
        EXPECT_EQ(huffman.getWidth(), kWidth);
        // 48 x 32 RGB is 4608 bytes.
        EXPECT_EQ(huffman.getDataLen(), kWidth * kHeight * 3);

        testing::internal::CaptureStdout();
        Image arithmetic;
        const bool read = decodes(arithmetic, c.arithmetic);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(read);
        EXPECT_NE(log.find("image: the JPEG is arithmetic-coded; refused"), std::string::npos) << log;
        EXPECT_EQ(arithmetic.getData(), nullptr);
    }
}

// The rows are all a picture needs: a compressed stream that goes on after them is not inflated,
// so a file cut off in that surplus still gives its picture, and one cut before its last row none.
TEST(ImageHostile, PngIsReadUpToItsLastRowOnly) {
    dk::test::PngSpec interlaced;
    interlaced.width = 9;
    interlaced.height = 7;
    interlaced.colorType = PNG_COLOR_TYPE_GRAY;
    // Pixel i is 4i, so the last of the 63, i = 62, is 248.
    for (int i = 0; i < 9 * 7; ++i) interlaced.pixels.push_back(static_cast<uint8_t>(i * 4));
    interlaced.interlaced = true;
    const Bytes interlacedFile = dk::test::makePng(interlaced);
    const Bytes whole = dk::test::surplusPng(64, 64, 4);
    const Bytes cut = dk::test::surplusPng(64, 64, 64, true);
    Bytes cutInRows = dk::test::surplusPng(64, 64, 0);
    // 50 bytes end the file before its last row.
    cutInRows.resize(50);
    struct Case {
        const char* name;
        const Bytes& file;
        int width;  // 0: refused
        uint8_t last;
    };
    const Case cases[] = {
        {"4 MiB of zeros after the rows", whole, 64, 0x80},
        {"cut in the zeros after the rows", cut, 64, 0x80},
        {"cut in the rows", cutInRows, 0, 0},
        {"interlaced", interlacedFile, 9, 62 * 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image image;
        ASSERT_EQ(decodes(image, c.file), c.width != 0);
        if (c.width == 0) continue;
        EXPECT_EQ(image.getWidth(), c.width);
        ASSERT_EQ(image.getRenderFormat(), PixelFormat::I8);
        // The last pixel is right only if every row was read.
        EXPECT_EQ(image.getData()[image.getDataLen() - 1], c.last);
    }
    Image image;
    ASSERT_TRUE(decodes(image, interlacedFile));
    // De-interlacing must put every pixel back in place, so the whole buffer equals the source
    // pixels.
    EXPECT_EQ(Bytes(image.getData(), image.getData() + image.getDataLen()), interlaced.pixels);
}

}  // namespace
