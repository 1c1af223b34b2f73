// TrueType atlases on the offscreen context with the game's two fonts: definitions of letters,
// spaces and missing characters, pages opening as they fill, outlined and distance-field pages,
// the glyph sets, GB2312 faces, glyphs too large for a page, and page 0 of both fonts written as
// glyph_atlas.png (checked for glyphs kept apart by clear pixels).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/engine/text/AtlasFixture.h"

namespace dk {
namespace {

using test::AtlasTest;
using test::PageImage;
using test::readPage;
using test::fonts::kNoto;
using test::fonts::kRusso;
using test::fonts::u32;

constexpr int kSide = FontAtlas::CacheTextureWidth;

// The pixel rectangle of a definition's cell on its page (content scale 1).
struct Cell {
    int x0, y0, x1, y1;  // x1, y1 exclusive
    char32_t c;
};

std::vector<Cell> cellsOnPage(FontAtlas* atlas, int page) {
    std::vector<Cell> cells;
    for (const auto& [c, d] : atlas->getLetterDefinitions()) {
        if (!d.valid || d.width <= 0 || d.textureId != page) continue;
        cells.push_back({int(d.U), int(d.V), int(d.U + d.width), int(d.V + d.height), c});
    }
    return cells;
}

TEST_F(AtlasTest, LettersSpacesAndMissingCharacters) {
    FontAtlas* atlas = atlasFor(kRusso, 30);
    ASSERT_NE(atlas, nullptr);
    auto* font = static_cast<FontFreeType*>(atlas->getFont());
    EXPECT_EQ(atlas->getLineHeight(), float(font->getFontMaxHeight()));
    EXPECT_TRUE(atlas->getLetterDefinitions().empty()) << "on demand: nothing before the first text";
    ASSERT_NE(atlas->getTexture(0), nullptr);
    EXPECT_EQ(atlas->getTexture(0)->getPixelFormat(), PixelFormat::A8);
    EXPECT_EQ(atlas->getTexture(0)->getPixelsWide(), kSide);

    ASSERT_TRUE(atlas->prepareLetterDefinitions(u32("A 世")));
    const LetterDefinition a = letter(atlas, U'A');
    EXPECT_TRUE(a.valid);
    EXPECT_GT(a.width, 2.0f);
    EXPECT_GT(a.xAdvance, 0);
    EXPECT_EQ(a.textureId, 0);
    // A cell is the glyph box plus the edge extend of 2, placed a pixel in from its top-left.
    EXPECT_LT(a.offsetX, 1.0f);
    EXPECT_GE(a.offsetY, 0.0f);
    EXPECT_LT(a.offsetY, float(font->getAscender()));

    const LetterDefinition space = letter(atlas, U' ');
    EXPECT_TRUE(space.valid);
    EXPECT_EQ(space.width, 0.0f);
    EXPECT_EQ(space.height, 0.0f);
    EXPECT_GT(space.xAdvance, 0);

    LetterDefinition missing;
    EXPECT_FALSE(atlas->getLetterDefinition(U'世', missing));
    EXPECT_FALSE(missing.valid);
    EXPECT_EQ(missing.xAdvance, 0);
    EXPECT_EQ(atlas->getLetterDefinitions().count(U'世'), 1u) << "known as missing: not asked again";

    EXPECT_FALSE(atlas->prepareLetterDefinitions(u32("A世 A"))) << "nothing new";
    EXPECT_TRUE(atlas->prepareLetterDefinitions(u32("AB")));
    EXPECT_GT(letter(atlas, U'B').U, a.U) << "the next glyph goes right of the first";
    EXPECT_TRUE(FontAtlasPool::releaseAtlas(atlas));
}

TEST_F(AtlasTest, OverflowingPageZeroOpensPageOne) {
    FontAtlas* atlas = atlasFor(kNoto, 60);
    ASSERT_NE(atlas, nullptr);
    std::u32string text;
    for (char32_t c = 0x4E00; c < 0x4E00 + 80; ++c) text.push_back(c);
    ASSERT_TRUE(atlas->prepareLetterDefinitions(text));
    ASSERT_NE(atlas->getTexture(1), nullptr);
    EXPECT_EQ(atlas->getTextures().size(), 2u);
    EXPECT_TRUE(atlas->getTexture(1)->isAntialiased()) << "new pages filter linearly";

    // Glyphs are placed in code order, so page 1 starts where page 0 ends.
    int lastOnPage0 = -1, firstOnPage1 = 1 << 30;
    for (char32_t c : text) {
        const LetterDefinition d = letter(atlas, c);
        ASSERT_TRUE(d.valid);
        ASSERT_LE(d.V + d.height, float(kSide));
        if (d.textureId == 0) lastOnPage0 = std::max(lastOnPage0, int(c));
        if (d.textureId == 1) firstOnPage1 = std::min(firstOnPage1, int(c));
    }
    EXPECT_LT(lastOnPage0, firstOnPage1);

    // Page 1 holds the ink of its letters; page 0 kept what it had.
    const PageImage page1 = readPage(atlas->getTexture(1));
    const PageImage page0 = readPage(atlas->getTexture(0));
    for (const auto& [page, image] : {std::pair{0, &page0}, std::pair{1, &page1}}) {
        for (const Cell& cell : cellsOnPage(atlas, page)) {
            int ink = 0;
            for (int y = cell.y0; y < cell.y1; ++y)
                for (int x = cell.x0; x < cell.x1; ++x) ink += image->at(x, y) > 128;
            EXPECT_GT(ink, 20) << "page " << page << " U+" << std::hex << uint32_t(cell.c);
        }
    }
    EXPECT_TRUE(FontAtlasPool::releaseAtlas(atlas));
}

TEST_F(AtlasTest, OutlineTwoAtContentScaleTwo) {
    Director::getInstance()->setContentScaleFactor(2.0f);
    FontAtlas* plain = atlasFor(kRusso, 30);
    FontAtlas* outlined = atlasFor(kRusso, 30, 2);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(outlined, nullptr);
    auto* font = static_cast<FontFreeType*>(outlined->getFont());
    EXPECT_FLOAT_EQ(font->getOutlineSize(), 4.0f);
    EXPECT_EQ(outlined->getLineHeight(), plain->getLineHeight() + 8.0f);
    EXPECT_EQ(outlined->getTexture(0)->getPixelFormat(), PixelFormat::AI88);
    EXPECT_EQ(plain->getTexture(0)->getPixelFormat(), PixelFormat::A8);

    ASSERT_TRUE(plain->prepareLetterDefinitions(U"H"));
    ASSERT_TRUE(outlined->prepareLetterDefinitions(U"H"));
    const LetterDefinition p = letter(plain, U'H');
    const LetterDefinition o = letter(outlined, U'H');
    // Cells are stored in points: the 8 extra pixels of outline are 4 points.
    EXPECT_NEAR(o.width, p.width + 4.0f, 0.5f);
    EXPECT_EQ(o.xAdvance, p.xAdvance) << "advances stay in pixels";

    // Both channels are on the page: outline around the glyph, the glyph inside it.
    const PageImage page = readPage(outlined->getTexture(0));
    const int x0 = int(o.U * 2), y0 = int(o.V * 2), x1 = int((o.U + o.width) * 2), y1 = int((o.V + o.height) * 2);
    int outlineOnly = 0, glyph = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            outlineOnly += page.outlineAt(x, y) > 200 && page.at(x, y) < 50;
            glyph += page.at(x, y) > 200;
        }
    EXPECT_GT(outlineOnly, 50);
    EXPECT_GT(glyph, 50);
    ASSERT_TRUE(outlined->prepareLetterDefinitions(U"Dunkora 3-2-1"));
    EXPECT_TRUE(test::writePagePng(readPage(outlined->getTexture(0)), "glyph_atlas_outline.png"));
    EXPECT_TRUE(FontAtlasPool::releaseAtlas(plain));
    EXPECT_TRUE(FontAtlasPool::releaseAtlas(outlined));
}

TEST_F(AtlasTest, DistanceFieldCellsCarryTheSpread) {
    FontAtlas* plain = atlasFor(kRusso, 40);
    FontAtlas* field = atlasFor(kRusso, 40, 0, true);
    ASSERT_NE(field, nullptr);
    ASSERT_NE(field, plain);
    ASSERT_TRUE(field->prepareLetterDefinitions(U"O"));
    ASSERT_TRUE(plain->prepareLetterDefinitions(U"O"));
    const LetterDefinition d = letter(field, U'O');
    const LetterDefinition p = letter(plain, U'O');
    // Padding 6 around the glyph: cells 6 pixels larger, starting 3 further left (and up).
    EXPECT_NEAR(d.width, p.width + 6.0f, 1.0f);
    EXPECT_NEAR(d.offsetX, p.offsetX - 3.0f, 1.0f);

    const PageImage page = readPage(field->getTexture(0));
    const int x0 = int(d.U), y0 = int(d.V), x1 = int(d.U + d.width), y1 = int(d.V + d.height);
    const int midY = (y0 + y1) / 2;
    // Across the middle of the O: low outside, above 128 in the ring, low again in the hole.
    std::vector<int> row;
    for (int x = x0; x < x1; ++x) row.push_back(page.at(x, midY));
    EXPECT_LT(row[1], 128);
    EXPECT_GT(*std::max_element(row.begin(), row.end()), 160);
    EXPECT_LT(row[row.size() / 2], 128) << "the hole of the O";
    ASSERT_TRUE(field->prepareLetterDefinitions(U"Dunkora 3-2-1"));
    EXPECT_TRUE(test::writePagePng(readPage(field->getTexture(0)), "glyph_atlas_distance_field.png"));
    EXPECT_TRUE(FontAtlasPool::releaseAtlas(field));
    EXPECT_TRUE(FontAtlasPool::releaseAtlas(plain));
}

TEST_F(AtlasTest, GlyphSetsArePreparedWithTheAtlas) {
    struct Case {
        GlyphSet set;
        const char* custom;
        std::size_t definitions;
    };
    const Case cases[] = {
        {GlyphSet::ON_DEMAND, nullptr, 0},          {GlyphSet::PRINTABLE_ASCII, nullptr, 95},
        {GlyphSet::ASCII_AND_LATIN1, nullptr, 189}, {GlyphSet::CUSTOM, "3-2-1 GO!", 8},
        {GlyphSet::CUSTOM, "\xff\xfe", 0},  // not UTF-8: nothing to prepare
    };
    float size = 20.0f;
    for (const Case& c : cases) {
        // A size of its own per case: the set belongs to the atlas that is made first.
        FontAtlas* atlas = atlasFor(kRusso, size++, 0, false, c.set, c.custom);
        ASSERT_NE(atlas, nullptr);
        EXPECT_EQ(atlas->getLetterDefinitions().size(), c.definitions) << int(c.set);
        EXPECT_EQ(atlas->prepareLetterDefinitions(U"G"), c.definitions == 0) << "G is in every set made";
        EXPECT_TRUE(FontAtlasPool::releaseAtlas(atlas));
    }
}

TEST_F(AtlasTest, Gb2312FacesConvertTextOnceThroughIconv) {
    const std::string dir = test::fonts::fixtureFontDir();
    ASSERT_FALSE(dir.empty());
    FontAtlas* atlas = atlasFor(dir + "/gb2312.ttf", 20);
    ASSERT_NE(atlas, nullptr);
    ASSERT_TRUE(atlas->prepareLetterDefinitions(u32("A你")));
    EXPECT_EQ(letter(atlas, U'A').xAdvance, 10) << "below 256 the character is its own code";
    EXPECT_EQ(letter(atlas, U'你').xAdvance, 14) << "U+4F60 is GBK 0xC4E3";
    EXPECT_TRUE(FontAtlasPool::releaseAtlas(atlas));

    // Without a converter every character from 256 up is looked up as code 0, whose glyph in this
    // face is a narrow one.
    FontAtlas::setConverterOpener([](const char*, const char*) { return reinterpret_cast<iconv_t>(-1); });
    FontAtlas* refused = atlasFor(dir + "/gb2312.ttf", 20);
    ASSERT_NE(refused, nullptr);
    ASSERT_TRUE(refused->prepareLetterDefinitions(u32("A你")));
    EXPECT_EQ(letter(refused, U'A').xAdvance, 10);
    EXPECT_EQ(letter(refused, U'你').xAdvance, 6);
    FontAtlas::setConverterOpener(nullptr);
    EXPECT_TRUE(FontAtlasPool::releaseAtlas(refused));
}

TEST_F(AtlasTest, GlyphsThatCannotFitAPageStayOutOfIt) {
    // 700 points: a "W" is wider than a page.
    FontAtlas* huge = atlasFor(kRusso, 700);
    ASSERT_NE(huge, nullptr);
    ASSERT_TRUE(huge->prepareLetterDefinitions(U"W."));
    const LetterDefinition w = letter(huge, U'W');
    EXPECT_FALSE(w.valid);
    EXPECT_EQ(w.xAdvance, 0);
    const LetterDefinition dot = letter(huge, U'.');
    EXPECT_TRUE(dot.valid);
    EXPECT_LE(dot.U + dot.width, float(kSide));
    EXPECT_LE(dot.V + dot.height, float(kSide));
    EXPECT_TRUE(FontAtlasPool::releaseAtlas(huge));

    // Glyphs three times as tall as their line: a row of them fits under another only on a new
    // page, even where the line height alone would still fit.
    const std::string dir = test::fonts::fixtureFontDir();
    ASSERT_FALSE(dir.empty());
    FontAtlas* tall = atlasFor(dir + "/tall.ttf", 100);
    ASSERT_NE(tall, nullptr);
    ASSERT_TRUE(tall->prepareLetterDefinitions(U"123456"));
    for (char32_t c : std::u32string(U"123456")) {
        const LetterDefinition d = letter(tall, c);
        ASSERT_TRUE(d.valid);
        EXPECT_LE(d.V + d.height, float(kSide)) << char(c);
        EXPECT_LE(d.U + d.width, float(kSide)) << char(c);
        EXPECT_EQ(d.textureId, int(c - U'1') / 2) << char(c);
    }
    const PageImage last = readPage(tall->getTexture(2));
    EXPECT_EQ(last.at(150, 150), 255) << "the glyphs of the last page were uploaded";
    EXPECT_TRUE(FontAtlasPool::releaseAtlas(tall));
}

TEST_F(AtlasTest, GlyphAtlasPng) {
    FontAtlas* russo = atlasFor(kRusso, 48);
    FontAtlas* noto = atlasFor(kNoto, 48);
    ASSERT_NE(russo, nullptr);
    ASSERT_NE(noto, nullptr);
    const std::u32string text = u32("Hello, 世界");
    ASSERT_TRUE(russo->prepareLetterDefinitions(text));
    ASSERT_TRUE(noto->prepareLetterDefinitions(text));
    EXPECT_TRUE(letter(noto, U'界').valid);
    EXPECT_FALSE(letter(russo, U'界').valid) << "Russo One has no CJK";

    const PageImage pages[] = {readPage(russo->getTexture(0)), readPage(noto->getTexture(0))};
    FontAtlas* atlases[] = {russo, noto};
    for (int i = 0; i < 2; ++i) {
        const PageImage& page = pages[i];
        const std::vector<Cell> cells = cellsOnPage(atlases[i], 0);
        EXPECT_EQ(cells.size(), i == 0 ? 5u : 7u) << "H e l o and the comma, and the two CJK glyphs in Noto";
        // Every inked pixel lies inside a cell, off the cell's one-pixel top and left border:
        // neighbouring glyphs always have a clear pixel between them.
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                if (page.at(x, y) == 0) continue;
                const bool inCell = std::any_of(cells.begin(), cells.end(), [&](const Cell& c) {
                    return x > c.x0 && x < c.x1 && y > c.y0 && y < c.y1;
                });
                ASSERT_TRUE(inCell) << "font " << i << " ink at " << x << "," << y;
            }
        }
        for (const Cell& a : cells)
            for (const Cell& b : cells)
                if (&a != &b) {
                    const bool apart = a.x1 <= b.x0 || b.x1 <= a.x0 || a.y1 <= b.y0 || b.y1 <= a.y0;
                    EXPECT_TRUE(apart) << "cells overlap: U+" << std::hex << uint32_t(a.c) << " U+" << uint32_t(b.c);
                }
        for (const Cell& c : cells) {
            int ink = 0;
            for (int y = c.y0; y < c.y1; ++y)
                for (int x = c.x0; x < c.x1; ++x) ink += page.at(x, y) > 128;
            EXPECT_GT(ink, 30) << "U+" << std::hex << uint32_t(c.c);
        }
    }

    // Both pages side by side, ink dark on white, the cells' boxes in faint blue.
    test::Frame frame;
    frame.width = 2 * kSide + 16;
    frame.height = kSide;
    frame.pixels.assign(std::size_t(frame.width) * frame.height * 4, 255);
    for (int i = 0; i < 2; ++i) {
        const int left = i * (kSide + 16);
        auto put = [&](int x, int y, int r, int g, int b) {
            // Frame rows run bottom-up; the page's top row goes to the top of the picture.
            unsigned char* p = &frame.pixels[(std::size_t(kSide - 1 - y) * frame.width + left + x) * 4];
            p[0] = (unsigned char)r;
            p[1] = (unsigned char)g;
            p[2] = (unsigned char)b;
            p[3] = 255;
        };
        for (const Cell& c : cellsOnPage(atlases[i], 0)) {
            for (int x = c.x0; x < c.x1; ++x) {
                put(x, c.y0, 190, 200, 255);
                put(x, c.y1 - 1, 190, 200, 255);
            }
            for (int y = c.y0; y < c.y1; ++y) {
                put(c.x0, y, 190, 200, 255);
                put(c.x1 - 1, y, 190, 200, 255);
            }
        }
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const int v = pages[i].at(x, y);
                if (v > 0) put(x, y, 255 - v, 255 - v, 255 - v);
            }
        for (int y = 0; y < kSide; ++y) put(i == 0 ? kSide : -1, y, 128, 128, 128);
    }
    EXPECT_TRUE(frame.writePng("glyph_atlas.png"));
    EXPECT_TRUE(FontAtlasPool::releaseAtlas(russo));
    EXPECT_TRUE(FontAtlasPool::releaseAtlas(noto));
}

}  // namespace
}  // namespace dk
