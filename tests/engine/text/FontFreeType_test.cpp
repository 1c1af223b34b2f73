// The TrueType font without GL: shared file bytes, the library's release, faces that cannot be
// read, the charmap fallback, kerning, glyph bitmaps (plain, outlined at content scale 2, distance
// field, larger than a page) and their copy into a page buffer.
#include "engine/text/FontFreeType.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/base/AutoreleasePool.h"
#include "engine/core/base/AutoreleasePoolManager.h"
#include "engine/core/base/RefPtr.h"
#include "engine/text/FontAtlas.h"
#include "tests/engine/text/FontTestSupport.h"
#include "tests/support/TestFiles.h"

namespace dk {
namespace {

namespace fs = std::filesystem;
using test::fonts::kNoto;
using test::fonts::kRusso;
using test::fonts::u32;

// The page side. Page buffers here are kPage × kPage bytes, one byte a pixel.
constexpr int kPage = FontAtlas::CacheTextureWidth;

// One glyph as getGlyphBitmap gives it, copied out of the font.
struct Glyph {
    bool hasBitmap = false;
    long width = 0;
    long height = 0;
    Rect rect;
    int advance = 0;
    // One byte a pixel, or two when the font has an outline (outline first, then fill), copied so
    // the test holds its own bytes.
    std::vector<unsigned char> pixels;
};

// getGlyphBitmap writes width, height, rect and advance through references. When it returns a
// bitmap, width × height bytes are copied, doubled for an outlined font, so a 10 × 12 outlined
// glyph copies 240. When it returns null, pixels stays empty but the other fields keep whatever
// the call wrote.
Glyph glyphOf(FontFreeType* font, std::uint32_t code) {
    Glyph g;
    const unsigned char* bitmap = font->getGlyphBitmap(code, g.width, g.height, g.rect, g.advance);
    g.hasBitmap = bitmap != nullptr;
    if (bitmap) {
        const std::size_t bytes = std::size_t(g.width) * g.height * (font->getOutlineSize() > 0 ? 2 : 1);
        g.pixels.assign(bitmap, bitmap + bytes);
    }
    return g;
}

class FontFreeTypeTest : public ::testing::Test {
protected:
    // Scale is reset in both SetUp and TearDown, so a test that sets 2 cannot leak into the next
    // one.
    void SetUp() override { Director::getInstance()->setContentScaleFactor(1.0f); }
    void TearDown() override {
        Director::getInstance()->setContentScaleFactor(1.0f);
        FontFreeType::releaseLibrary();
    }

    // Fonts load on demand with no custom glyph set, and create returns null when no face can be
    // made. Callers adopt the result, except where they expect null.
    static FontFreeType* make(const std::string& file, float size, bool distanceField = false, float outline = 0) {
        return FontFreeType::create(file, size, GlyphSet::ON_DEMAND, nullptr, distanceField, outline);
    }

    test::fonts::ResSearchPath _paths;
};

TEST_F(FontFreeTypeTest, TwoSizesOfOneFileReadItOnceAndFreeItWithTheLast) {
    // The font is copied into a temporary directory so the test can delete it while fonts still
    // use it.
    const std::string dir = test::makeTempDir("font-read-once");
    const std::string file = dir + "/display.ttf";
    fs::copy_file(test::fonts::resPath(kRusso), file);

    auto small = RefPtr<FontFreeType>::adopt(make(file, 20));
    ASSERT_NE(small, nullptr);
    // With the file gone, the second create can only succeed from the bytes the first one read.
    fs::remove(file);
    // The file is gone: a second size can only come from the bytes the first one read.
    auto large = RefPtr<FontFreeType>::adopt(make(file, 40));
    ASSERT_NE(large, nullptr);
    EXPECT_GT(large->getFontMaxHeight(), small->getFontMaxHeight());

    small = nullptr;
    EXPECT_TRUE(glyphOf(large, 'A').hasBitmap) << "the bytes stay while one font reads them";
    large = nullptr;
    // A null result owns nothing, so it is compared and not adopted.
    EXPECT_EQ(make(file, 20), nullptr) << "the last font gave the bytes up, so the file is read again";
}

TEST_F(FontFreeTypeTest, FontsOutlivingTheLibraryRenderNothingAndGoQuietly) {
    const std::string dir = test::makeTempDir("font-library");
    const std::string file = dir + "/display.ttf";
    fs::copy_file(test::fonts::resPath(kRusso), file);

    auto old = RefPtr<FontFreeType>::adopt(make(file, 20, false, 1));
    ASSERT_NE(old, nullptr);
    // The library is released while a font made with it still exists.
    FontFreeType::releaseLibrary();
    // A font that outlived its library gives no bitmap, an ascender of 0 and no kerning array.
    EXPECT_FALSE(glyphOf(old, 'A').hasBitmap);
    EXPECT_EQ(old->getAscender(), 0);
    int count = -1;
    EXPECT_EQ(old->getKerningArray(U"AV", count), nullptr);

    // A new font starts the library again and reads the file afresh.
    auto fresh = RefPtr<FontFreeType>::adopt(make(file, 20, false, 1));
    ASSERT_NE(fresh, nullptr);
    // Removing the file again means the sibling below can load only from the bytes the fresh font
    // cached.
    fs::remove(file);
    // The old font's face and stroker went with the old library, and its share of the old file
    // cache with the cache: going now must not touch the new ones.
    old = nullptr;
    EXPECT_TRUE(glyphOf(fresh, 'A').hasBitmap);
    auto sibling = RefPtr<FontFreeType>::adopt(make(file, 30));
    ASSERT_NE(sibling, nullptr) << "the new font's bytes are still cached";
}

TEST_F(FontFreeTypeTest, UnreadableFacesAndMissingFilesGiveNoFontAndNoMessage) {
    const std::string dir = test::makeTempDir("font-unreadable");
    // Four unreadable cases: 4096 identical bytes, an empty file, the first 300 bytes of a real
    // font, and a path that does not exist. An empty path is tried as well.
    test::writeFile(dir + "/garbage.ttf", std::string(4096, '\x5a'));
    test::writeFile(dir + "/empty.ttf", "");
    std::string truncated = test::readFile(test::fonts::resPath(kRusso)).substr(0, 300);
    test::writeFile(dir + "/truncated.ttf", truncated);

    // Stdout is captured to check that none of the failures prints anything.
    testing::internal::CaptureStdout();
    for (const std::string& file :
         {dir + "/garbage.ttf", dir + "/empty.ttf", dir + "/truncated.ttf", dir + "/missing.ttf", std::string()}) {
        EXPECT_EQ(make(file, 20), nullptr) << file;
        // Each case is tried both plain and with an outline of 2, since the outlined path sets up
        // more before it can fail.
        EXPECT_EQ(make(file, 20, false, 2), nullptr) << file;
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(FontFreeTypeTest, AFaceWithoutUnicodeLoadsWithItsOwnCharmap) {
    const std::string dir = test::fonts::fixtureFontDir();
    ASSERT_FALSE(dir.empty());
    // This fixture face has no Unicode charmap, so the font falls back to the face's own, a PRC
    // one.
    auto font = RefPtr<FontFreeType>::adopt(make(dir + "/gb2312.ttf", 20));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->getEncoding(), FT_ENCODING_PRC);
    EXPECT_EQ(font->getFontMaxHeight(), 20);
    // Glyphs are reached by GB2312 codes: 0xC4E3 is U+4F60.
    struct Case {
        std::uint32_t code;
        int advance;
    };
    // Codes go straight to the PRC charmap: 0x41, the two-byte 0xC4E3, and code 0, which also
    // yields a bitmap with advance 6.
    for (const Case& c : {Case{0x41, 10}, Case{0xC4E3, 14}, Case{0x0, 6}}) {
        const Glyph g = glyphOf(font, c.code);
        EXPECT_TRUE(g.hasBitmap) << std::hex << c.code;
        EXPECT_EQ(g.advance, c.advance) << std::hex << c.code;
    }
    // The Unicode value of that same glyph finds nothing here, so its advance is 0.
    EXPECT_EQ(glyphOf(font, 0x4F60).advance, 0) << "Unicode codes mean nothing to this face";
}

TEST_F(FontFreeTypeTest, KerningArrays) {
    const std::string dir = test::fonts::fixtureFontDir();
    ASSERT_FALSE(dir.empty());
    auto kerned = RefPtr<FontFreeType>::adopt(make(dir + "/kerned.ttf", 64));
    auto russo = RefPtr<FontFreeType>::adopt(make(kRusso, 64));
    ASSERT_NE(kerned, nullptr);
    ASSERT_NE(russo, nullptr);
    // -100 units at 64 pixels an em: -6.4 pixels, grid-fitted to -6.
    EXPECT_EQ(kerned->getKerningForPair('A', 'V'), -6);

    struct Case {
        FontFreeType* font;
        std::u32string text;
        std::vector<int> expected;
    };
    // One entry per character. Entry i is the kerning of the pair ending at character i, so the
    // first is always 0. "WAVA" gives 0, W–A 0, A–V -6, V–A 0.
    const Case cases[] = {
        {kerned, U"A", {0}},
        {russo, U"A", {0}},
        {kerned, U"AV", {0, -6}},
        {kerned, U"WAVA", {0, 0, -6, 0}},
        {kerned, U"A\u4E16V", {0, 0, 0}},  // a letter the face lacks kerns with nothing
        {russo, U"AV", {0, 0}},  // no kerning table: all 0
    };
    for (const Case& c : cases) {
        int count = -1;
        std::unique_ptr<int[]> kernings = c.font->getKerningArray(c.text, count);
        ASSERT_NE(kernings, nullptr);
        ASSERT_EQ(count, int(c.expected.size()));
        EXPECT_EQ(std::vector<int>(kernings.get(), kernings.get() + count), c.expected);
    }
    int count = -1;
    // An empty string gives no array and a count of 0.
    EXPECT_EQ(kerned->getKerningArray(U"", count), nullptr);
    EXPECT_EQ(count, 0);
}

TEST_F(FontFreeTypeTest, OneBitStrikesAreReadRowByRow) {
    const std::string dir = test::fonts::fixtureFontDir();
    ASSERT_FALSE(dir.empty());
    // At 10 pixels the face has an embedded one-bit "A": a 12 x 8 frame, two bytes a row.
    auto font = RefPtr<FontFreeType>::adopt(make(dir + "/mono.ttf", 10));
    ASSERT_NE(font, nullptr);
    const Glyph a = glyphOf(font, 'A');
    ASSERT_TRUE(a.hasBitmap);
    ASSERT_EQ(a.width, 12);
    ASSERT_EQ(a.height, 8);
    EXPECT_EQ(a.advance, 12);
    // The one-bit rows are expanded to one byte a pixel: 255 on the frame and 0 inside.
    for (long y = 0; y < a.height; ++y)
        for (long x = 0; x < a.width; ++x) {
            const bool frame = y == 0 || y == a.height - 1 || x == 0 || x == a.width - 1;
            EXPECT_EQ(a.pixels[std::size_t(y * a.width + x)], frame ? 255 : 0) << x << "," << y;
        }
}

TEST_F(FontFreeTypeTest, SpacesAdvanceAndMissingCharactersDoNot) {
    auto font = RefPtr<FontFreeType>::adopt(make(kRusso, 30));
    ASSERT_NE(font, nullptr);
    // A space has no bitmap and no width but still moves the pen forward.
    const Glyph space = glyphOf(font, ' ');
    EXPECT_FALSE(space.hasBitmap);
    EXPECT_EQ(space.width, 0);
    EXPECT_GT(space.advance, 0);

    // A character the face lacks gives no bitmap, no advance and an empty rect.
    const Glyph missing = glyphOf(font, 0x4E16);
    EXPECT_FALSE(missing.hasBitmap);
    EXPECT_EQ(missing.advance, 0);
    EXPECT_EQ(missing.rect.size.width, 0.0f);

    const Glyph a = glyphOf(font, 'A');
    EXPECT_TRUE(a.hasBitmap);
    EXPECT_GT(a.advance, 0);
    EXPECT_LT(a.rect.origin.y, 0.0f) << "the glyph box stands above the baseline (y down)";
    font = nullptr;

    // The CJK face does have the character that the display face lacked.
    auto cjk = RefPtr<FontFreeType>::adopt(make(kNoto, 30));
    ASSERT_NE(cjk, nullptr);
    EXPECT_TRUE(glyphOf(cjk, 0x4E16).hasBitmap);
}

TEST_F(FontFreeTypeTest, OutlineAtContentScaleTwo) {
    // At content scale 2, a size of 30 renders at 60 pixels and an outline of 2 becomes 4.
    Director::getInstance()->setContentScaleFactor(2.0f);
    auto plain = RefPtr<FontFreeType>::adopt(make(kRusso, 30));
    auto outlined = RefPtr<FontFreeType>::adopt(make(kRusso, 30, false, 2));
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(outlined, nullptr);
    EXPECT_FLOAT_EQ(outlined->getOutlineSize(), 4.0f);
    EXPECT_EQ(outlined->getFontMaxHeight(), plain->getFontMaxHeight()) << "the atlas adds the outline, not the font";

    Director::getInstance()->setContentScaleFactor(1.0f);
    auto unscaled = RefPtr<FontFreeType>::adopt(make(kRusso, 30));
    ASSERT_NE(unscaled, nullptr);
    // A tolerance of 1 allows for rounding of the scaled metrics.
    EXPECT_NEAR(plain->getFontMaxHeight(), 2 * unscaled->getFontMaxHeight(), 1) << "rendered at 60 pixels";

    const Glyph glyph = glyphOf(plain, 'I');
    const Glyph both = glyphOf(outlined, 'I');
    ASSERT_TRUE(glyph.hasBitmap);
    ASSERT_TRUE(both.hasBitmap);
    // A stroke of radius 256 (4 pixels in 26.6) grows the box by 4 pixels on every side.
    EXPECT_NEAR(both.width, glyph.width + 8, 1);
    EXPECT_NEAR(both.height, glyph.height + 8, 1);
    // The rect's width follows the outlined bitmap, while the advance stays the plain glyph's.
    EXPECT_EQ(both.rect.size.width, float(both.width));
    EXPECT_EQ(both.advance, glyph.advance);

    // Two bytes a pixel: the outline alone at the border, the glyph in the second byte inside.
    auto outline = [&](long x, long y) { return both.pixels[std::size_t(y * both.width + x) * 2]; };
    auto fill = [&](long x, long y) { return both.pixels[std::size_t(y * both.width + x) * 2 + 1]; };
    // The middle row is scanned left to right for the first byte above 128 in each channel. The
    // fill should begin about one outline radius (4 pixels) after the outline does.
    const long midY = both.height / 2;
    long firstOutline = -1, firstFill = -1;
    for (long x = 0; x < both.width; ++x) {
        if (firstOutline < 0 && outline(x, midY) > 128) firstOutline = x;
        if (firstFill < 0 && fill(x, midY) > 128) firstFill = x;
    }
    ASSERT_GE(firstOutline, 0);
    ASSERT_GE(firstFill, 0);
    EXPECT_NEAR(firstFill - firstOutline, 4, 1);
    // Halfway across the middle row is inside the stem of the 'I', so the fill is full there.
    EXPECT_EQ(fill(both.width / 2, midY), 255) << "the middle of the stem";
}

TEST_F(FontFreeTypeTest, DistanceFieldGlyphIntoAPage) {
    // A distance-field font: the glyph is rendered at 120 pixels, and renderGlyphAt turns its
    // coverage into a map that is larger by the spread on every side.
    auto font = RefPtr<FontFreeType>::adopt(make(kRusso, 120, true));
    ASSERT_NE(font, nullptr);
    const Glyph l = glyphOf(font, 'L');
    ASSERT_TRUE(l.hasBitmap);
    const int spread = FontFreeType::DistanceMapSpread;
    // The map's size: a glyph 50 pixels wide gets a map 50 + 2 × spread wide, with the glyph's
    // pixel (x, y) at map (x + spread, y + spread).
    const long mapW = l.width + 2 * spread, mapH = l.height + 2 * spread;

    // The page is filled with a marker byte beforehand, so any byte the map did not write still
    // holds it.
    std::vector<unsigned char> page(std::size_t(kPage) * kPage, 0x5A);
    const int x0 = 10, y0 = 20;
    // The map's top-left corner is placed at (10, 20) on the page.
    ASSERT_TRUE(font->renderGlyphAt(page.data(), x0, y0, l.pixels.data(), l.width, l.height));
    auto map = [&](long x, long y) { return int(page[std::size_t(y0 + y) * kPage + x0 + x]); };

    // Nothing outside the map's rectangle is written.
    for (int y = 0; y < kPage; ++y)
        for (int x = 0; x < kPage; ++x) {
            const bool inside = x >= x0 && x < x0 + mapW && y >= y0 && y < y0 + mapH;
            if (!inside) {
                ASSERT_EQ(page[std::size_t(y) * kPage + x], 0x5A) << x << "," << y;
            }
        }

    // Each glyph pixel is checked against its map value. Full coverage must be above 128 and none
    // below 128, and pixels covered by roughly half (97 to 159) must be within 16 of 128.
    int deepest = 0, nearEdge = 0, edgeChecked = 0;
    for (long y = 0; y < l.height; ++y) {
        for (long x = 0; x < l.width; ++x) {
            const int coverage = l.pixels[std::size_t(y * l.width + x)];
            const int v = map(x + spread, y + spread);
            if (coverage == 255) {
                ASSERT_GT(v, 128) << x << "," << y;
            }
            if (coverage == 0) {
                ASSERT_LT(v, 128) << x << "," << y;
            }
            if (coverage > 96 && coverage < 160) {
                ++edgeChecked;
                nearEdge += std::abs(v - 128) <= 16;
            }
            deepest = std::max(deepest, v);
        }
    }
    EXPECT_EQ(deepest, 255) << "the stem is deep enough to saturate";
    // The top-right corner of the map lies beside the L's upright and above its foot, far from any
    // ink, so it is 0.
    EXPECT_EQ(map(mapW - 1, 0), 0) << "the empty corner above the foot of the L";
    ASSERT_GT(edgeChecked, 0);
    EXPECT_EQ(nearEdge, edgeChecked) << "half-covered pixels sit within a pixel of 128";
}

TEST_F(FontFreeTypeTest, GlyphsLargerThanAPageAreRefused) {
    // At 700 pixels a 'W' is too big for a page and is refused with no bitmap and advance 0, while
    // a '.' at the same size still renders.
    auto huge = RefPtr<FontFreeType>::adopt(make(kRusso, 700));
    ASSERT_NE(huge, nullptr);
    const Glyph w = glyphOf(huge, 'W');
    EXPECT_FALSE(w.hasBitmap);
    EXPECT_EQ(w.advance, 0);
    EXPECT_TRUE(glyphOf(huge, '.').hasBitmap) << "small glyphs of the same size still render";
    huge = nullptr;

    // renderGlyphAt writes nothing that would leave the page.
    auto font = RefPtr<FontFreeType>::adopt(make(kRusso, 30));
    ASSERT_NE(font, nullptr);
    const Glyph a = glyphOf(font, 'A');
    ASSERT_TRUE(a.hasBitmap);
    std::vector<unsigned char> page(std::size_t(kPage) * kPage, 0);
    // A glyph one pixel past the right or the bottom edge is refused and nothing is written, while
    // one ending exactly at the bottom-right corner is accepted.
    EXPECT_FALSE(font->renderGlyphAt(page.data(), kPage - int(a.width) + 1, 0, a.pixels.data(), a.width, a.height));
    EXPECT_FALSE(font->renderGlyphAt(page.data(), 0, kPage - int(a.height) + 1, a.pixels.data(), a.width, a.height));
    EXPECT_TRUE(std::all_of(page.begin(), page.end(), [](unsigned char v) { return v == 0; }));
    EXPECT_TRUE(font->renderGlyphAt(page.data(), kPage - int(a.width), kPage - int(a.height), a.pixels.data(), a.width,
                                    a.height));
}

}  // namespace
}  // namespace dk
