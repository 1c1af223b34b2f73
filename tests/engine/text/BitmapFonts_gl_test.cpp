// Bitmap fonts, character maps and the atlas label on the offscreen context: the atlases their
// fonts make (cells, line height, what is left out), kerning arrays, sharing through the pool,
// labels laid out in them, the atlas label's quads, and a frame with a bitmap-font label, a
// character-map label and the director's statistics written as bitmap_fonts.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/base/RefPtr.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/text/LabelAtlas.h"
#include "engine/text/fonts/BMFontConfiguration.h"
#include "engine/text/fonts/FontCharMap.h"
#include "engine/text/fonts/FontFNT.h"
#include "tests/engine/text/LabelFixture.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/TestPaths.h"

namespace dk {
namespace {

using test::fonts::bitmapFontDir;

// A font on the fixture page with three characters, one of them beyond 16 bits, and the pair
// (A, V) kerned by -2.
std::string writeSmallFont(const std::string& tag, const std::string& extra = "") {
    const std::string dir = test::makeTempDir(tag);
    // The page picture is copied next to the description because pages are looked up in the font's
    // folder; the other tests that write their own descriptions reuse this copy.
    std::filesystem::copy_file(bitmapFontDir() + "/russo.png", dir + "/russo.png");
    std::ofstream out(dir + "/small.fnt", std::ios::binary);
    // Binary mode keeps each line ending a single newline. The extra text goes after the kerning
    // line. The page cases add a second page 0 line there, and they only pass if that later line
    // names the page.
    out << "info face=\"small\" size=32 bold=0 padding=0,0,0,0 spacing=1,1\n"
           "common lineHeight=40 base=30 scaleW=256 scaleH=256 pages=1\n"
           "page id=0 file=\"russo.png\"\n"
           "chars count=3\n"
           "char id=65 x=10 y=20 width=20 height=24 xoffset=1 yoffset=7 xadvance=22 page=0 chnl=15\n"
           "char id=86 x=40 y=20 width=18 height=24 xoffset=0 yoffset=7 xadvance=20 page=0 chnl=15\n"
           "char id=70000 x=0 y=0 width=4 height=4 xoffset=0 yoffset=0 xadvance=5 page=0 chnl=15\n"
           "kerning first=65 second=86 amount=-2\n"
        << extra;
    return dir + "/small.fnt";
}

// Collects the font's kerning amounts for the text, one entry per character. Each entry is the
// adjustment applied before that character, so the first entry is always 0.
std::vector<int> kerningArray(const Font& font, const std::u32string& text) {
    // Starting at -1 makes the count check prove that the call really wrote the count. For empty
    // text the count must come back as 0.
    int count = -1;
    std::unique_ptr<int[]> array = font.getKerningArray(text, count);
    EXPECT_EQ(count, int(text.size()));
    // A null array becomes an empty vector. This is what char maps give, since they have no
    // kerning.
    return array ? std::vector<int>(array.get(), array.get() + count) : std::vector<int>{};
}

class BitmapFontsTest : public test::LabelTest {
protected:
    // Tests change the content scale factor and load descriptions that are cached by file name.
    // Both are reset here so one test cannot leak into the next.
    void TearDown() override {
        // The director reset test clears _director and then sets it again. This check covers the
        // case where it did not.
        if (_director) _director->setContentScaleFactor(1.0f);
        BMFontConfiguration::clearCache();
        test::LabelTest::TearDown();
    }

    // A blank RGBA texture of the given size.
    RefPtr<Texture2D> blankTexture(int width, int height) {
        auto texture = RefPtr<Texture2D>::adopt(new Texture2D());
        std::vector<unsigned char> pixels(std::size_t(width) * height * 4, 0);
        EXPECT_TRUE(texture->initWithData(pixels.data(), std::int64_t(pixels.size()), Texture2D::PixelFormat::RGBA8888,
                                          width, height, Size(float(width), float(height))));
        return texture;
    }

    // Every label starts as a system-font label. A failed bitmap or char-map call is expected to
    // leave it in, or bring it back to, that kind.
    static RefPtr<Label> emptyLabel() { return RefPtr<Label>(Label::createWithSystemFont("", "sans-serif", 12)); }
};

TEST_F(BitmapFontsTest, ABitmapFontAtlasKeepsTheFilesCellsAndLeavesOutWideCodes) {
    const std::string file = writeSmallFont("bmfont-atlas");
    // At scale 2 the cell rectangle is halved, because it is given in points. The offsets, advance
    // and line height stay in the file's pixels.
    for (float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE(scale);
        _director->setContentScaleFactor(scale);
        // The offset (4, 6) is added to every cell's position in the page image before the scale
        // is applied.
        RefPtr<FontFNT> font(FontFNT::create(file, Vec2(4, 6)));
        ASSERT_TRUE(font);
        EXPECT_EQ(font->getDesignFontSize(), 32);
        // The description keeps the 70000 glyph. Only the atlas drops it, as shown by the two
        // letter definitions below.
        EXPECT_EQ(font->getConfiguration()->getGlyphs().count(70000), 1u);
        auto atlas = RefPtr<FontAtlas>::adopt(font->createFontAtlas());
        ASSERT_TRUE(atlas);
        EXPECT_EQ(atlas->getLineHeight(), 40.0f);
        EXPECT_EQ(atlas->getLetterDefinitions().size(), 2u) << "70000 is left out";
        LetterDefinition a;
        ASSERT_TRUE(atlas->getLetterDefinition('A', a));
        // At scale 2: U = (10 + 4) / 2 = 7 and V = (20 + 6) / 2 = 13.
        EXPECT_FLOAT_EQ(a.U, (10.0f + 4.0f) / scale);
        EXPECT_FLOAT_EQ(a.V, (20.0f + 6.0f) / scale);
        EXPECT_FLOAT_EQ(a.width, 20.0f / scale);
        EXPECT_FLOAT_EQ(a.height, 24.0f / scale);
        EXPECT_EQ(a.offsetX, 1.0f) << "pixels";
        EXPECT_EQ(a.offsetY, 7.0f);
        EXPECT_EQ(a.xAdvance, 22);
        ASSERT_NE(atlas->getTexture(0), nullptr);
        EXPECT_EQ(atlas->getTexture(0)->getPixelsWide(), 256);

        // The kerning line pairs A then V, so its -2 lands on V's entry.
        EXPECT_EQ(kerningArray(*font, U"AV"), (std::vector<int>{0, -2}));
        EXPECT_EQ(kerningArray(*font, U"A"), (std::vector<int>{0}));
        // "VA" has no kerning pair, so only the final "AV" contributes: {0, 0, -2}.
        EXPECT_EQ(kerningArray(*font, U"VAV"), (std::vector<int>{0, 0, -2}));
        EXPECT_TRUE(kerningArray(*font, U"").empty());
    }
}

// Four descriptions fail in different ways: a file that does not exist, a page picture that is
// missing, four zero bytes, and a page whose only glyph line is never ended.
TEST_F(BitmapFontsTest, FontsThatCannotBeMadeGiveNoAtlasAndResetTheLabel) {
    const std::string dir = test::makeTempDir("bmfont-broken");
    {
        std::ofstream(dir + "/nopage.fnt") << "info face=\"x\" size=10 padding=0,0,0,0\ncommon lineHeight=12\n"
                                              "page id=0 file=\"missing.png\"\n"
                                              "char id=65 x=0 y=0 width=4 height=4 xoffset=0 yoffset=0 xadvance=5\n";
        // The ofstreams are scoped so the files are flushed and closed before they are read.
        std::ofstream(dir + "/zero.fnt", std::ios::binary) << std::string("\0\0\0\0", 4);
    }
    // Its page is there, but its only line has no end: no glyph is read.
    const std::string smallDir = std::filesystem::path(writeSmallFont("bmfont-oneline")).parent_path().string();
    // A long run of spaces follows the unfinished char line with no newline. This lets the reader
    // look for a line end far past the glyph's fields.
    std::ofstream(smallDir + "/oneline.fnt") << "page id=0 file=\"russo.png\"\ncommon lineHeight=40\n"
                                                "char id=65 x=0 y=0 width=4 height=4 xoffset=0 yoffset=0 xadvance=5 "
                                             << std::string(10240, ' ');
    // The description itself loads, so the failure for this file comes from having no glyphs when
    // the atlas is made.
    ASSERT_NE(BMFontConfiguration::loadCached(smallDir + "/oneline.fnt"), nullptr);
    for (const std::string& file :
         {dir + "/missing.fnt", dir + "/nopage.fnt", dir + "/zero.fnt", smallDir + "/oneline.fnt"}) {
        SCOPED_TRACE(file);
        // The pool gives nothing, and the label check below shows the same failure through a
        // label.
        EXPECT_EQ(FontAtlasPool::getBitmapFontAtlas(file), nullptr);
        RefPtr<Label> label = emptyLabel();
        label->setString("AV");
        EXPECT_FALSE(label->setBitmapFontFile(file));
        EXPECT_EQ(label->getFontKind(), LabelFontKind::SYSTEM_FONT);
        EXPECT_EQ(label->getFontAtlas(), nullptr);
        // A failed font load also clears the text that was set before it, not just the font.
        EXPECT_EQ(label->getString(), "") << "reset";
    }
}

// The page's texture is made from the file its path opens when the font is made, read only when
// that file lies in the font's folder: a page that leads outside by then gives no font and nothing
// in the texture cache, even when what lies outside is a good picture; a page reached through a
// link that stays inside loads, and an ETC1 page takes the alpha file beside it.
TEST_F(BitmapFontsTest, APageIsLoadedOnlyFromAFileInsideTheFontsFolder) {
    struct Case {
        const char* name;
        const char* page;
        // Run after the description is read and cached, before the font is made.
        std::function<void(const std::string& dir, const std::string& outside)> after;
        bool loads;
    };
    namespace fs = std::filesystem;
    // Any existing file at the path is removed first, since create_symlink fails if the path
    // already exists.
    const auto linkTo = [](const std::string& target, const std::string& path) {
        fs::remove(path);
        fs::create_symlink(target, path);
    };
    const Case cases[] = {
        {"the page turned into a link to a picture outside", "russo.png",
         [&](const std::string& dir, const std::string& outside) {
             // The page path stays the same, but by creation time it resolves to a copy outside
             // the folder.
             linkTo(outside + "/russo.png", dir + "/russo.png");
         },
         false},
        {"a link to dirlink/../russo.png, dirlink made a link to a folder outside", "hop.png",
         [&](const std::string& dir, const std::string& outside) { linkTo(outside + "/deep", dir + "/dirlink"); },
         false},
        {"the page as it was", "russo.png", [](const std::string&, const std::string&) {}, true},
        {"a link to the page in a folder below", "near.png",
         [&](const std::string& dir, const std::string&) {
             // Moving russo.png into sub is what makes near.png, created earlier in the loop,
             // resolve inside the folder. The page named in the description is near.png.
             fs::create_directory(dir + "/sub");
             fs::rename(dir + "/russo.png", dir + "/sub/russo.png");
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Folders and a description of its own: descriptions are cached under their file's name.
        const std::string tag = "bmfont-page-" + std::to_string(&c - cases);
        const std::string file = writeSmallFont(tag, std::string("page id=0 file=\"") + c.page + "\"\n");
        const std::string dir = fs::path(file).parent_path().string();
        const std::string outside = test::makeTempDir(tag + "-outside");
        fs::create_directory(outside + "/deep");
        fs::copy_file(dir + "/russo.png", outside + "/russo.png");
        // When this link is made, dirlink does not exist yet. The second case creates dirlink as a
        // link to outside/deep, so dirlink/.. leads to the outside folder, where a russo.png is
        // waiting.
        fs::create_symlink("dirlink/../russo.png", dir + "/hop.png");
        fs::create_symlink("sub/russo.png", dir + "/near.png");
        // This is the cached description. Its atlas name is both the texture cache key and the
        // path named in the logged refusal.
        BMFontConfiguration* configuration = BMFontConfiguration::loadCached(file);
        ASSERT_NE(configuration, nullptr);
        c.after(dir, outside);

        // The refusal is only reported on standard output, so output is captured around font
        // creation.
        testing::internal::CaptureStdout();
        RefPtr<FontFNT> font(FontFNT::create(file));
        const std::string logged = testing::internal::GetCapturedStdout();
        Texture2D* cached = _director->getTextureCache()->getTextureForKey(configuration->getAtlasName());
        if (!c.loads) {
            EXPECT_FALSE(font);
            EXPECT_EQ(cached, nullptr);
            // The message must name the page path exactly as the description gives it.
            EXPECT_NE(logged.find(configuration->getAtlasName() + " is not inside the font's folder"),
                      std::string::npos)
                << logged;
            continue;
        }
        ASSERT_TRUE(font) << logged;
        auto atlas = RefPtr<FontAtlas>::adopt(font->createFontAtlas());
        ASSERT_TRUE(atlas);
        ASSERT_NE(atlas->getTexture(0), nullptr);
        // The atlas texture must be the very object the cache holds under the page path, not a
        // second copy.
        EXPECT_EQ(atlas->getTexture(0), cached) << "shared through the texture cache under the page's path";
        EXPECT_EQ(atlas->getTexture(0)->getPixelsWide(), 256);
        // A PNG page gets no separate alpha texture. Compare this with the ETC1 page below.
        EXPECT_EQ(atlas->getTexture(0)->getAlphaTextureName(), 0u);
    }

    // An ETC1 page and the alpha file beside it.
    const std::string dir = test::makeTempDir("bmfont-etc-page");
    const test::Bytes pkm = test::pkmFile(4, 4, 4, 4, 8);
    // The same bytes are written as both the page and its "@alpha" companion. The alpha file is
    // found by adding that suffix to the page's path.
    for (const char* name : {"/page.pkm", "/page.pkm@alpha"})
        std::ofstream(dir + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(pkm.data()), std::streamsize(pkm.size()));
    std::ofstream(dir + "/etc.fnt") << "common lineHeight=4\npage id=0 file=\"page.pkm\"\n"
                                       "char id=65 x=0 y=0 width=4 height=4 xoffset=0 yoffset=0 xadvance=5\n";
    RefPtr<FontFNT> font(FontFNT::create(dir + "/etc.fnt"));
    ASSERT_TRUE(font);
    auto atlas = RefPtr<FontAtlas>::adopt(font->createFontAtlas());
    ASSERT_TRUE(atlas);
    ASSERT_NE(atlas->getTexture(0), nullptr);
    // A non-zero alpha texture name shows the companion file was loaded with the page.
    EXPECT_NE(atlas->getTexture(0)->getAlphaTextureName(), 0u);
}

TEST_F(BitmapFontsTest, ThePoolSharesAtlasesByFileAndOffset) {
    const std::string file = bitmapFontDir() + "/russo.fnt";
    // Bitmap atlases are shared by file name and image offset. Asking again with the same pair
    // returns the same atlas, and a different offset makes a new one.
    FontAtlas* first = FontAtlasPool::getBitmapFontAtlas(file);
    FontAtlas* again = FontAtlasPool::getBitmapFontAtlas(file);
    FontAtlas* moved = FontAtlasPool::getBitmapFontAtlas(file, Vec2(1, 0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(again, first);
    EXPECT_NE(moved, first);

    RefPtr<Texture2D> texture = blankTexture(64, 64);
    // Char-map atlases from a texture are keyed by the texture, the cell size and the first
    // character. Changing only the first character (48 to 32) gives a different atlas.
    FontAtlas* cells = FontAtlasPool::getCharMapAtlasFromTexture(texture.get(), 16, 16, 48);
    EXPECT_EQ(FontAtlasPool::getCharMapAtlasFromTexture(texture.get(), 16, 16, 48), cells);
    FontAtlas* other = FontAtlasPool::getCharMapAtlasFromTexture(texture.get(), 16, 16, 32);
    EXPECT_NE(other, cells);
    const std::string plist = bitmapFontDir() + "/digits.plist";
    FontAtlas* listed = FontAtlasPool::getCharMapAtlasFromPlist(plist);
    EXPECT_EQ(FontAtlasPool::getCharMapAtlasFromPlist(plist), listed);
    // A plist and a picture file that give the same grid still produce separate atlases, because
    // they are pooled under different keys.
    FontAtlas* filed = FontAtlasPool::getCharMapAtlasFromFile(bitmapFontDir() + "/digits.png", 24, 32, 48);
    ASSERT_NE(filed, nullptr);
    EXPECT_NE(filed, listed);

    // Each pool lookup here is paired with one release. first and again are the same atlas, and
    // cells and listed were each fetched twice. So every release in this list is expected to find
    // its atlas still in the pool.
    for (FontAtlas* atlas : {first, again, moved, cells, cells, other, listed, listed, filed})
        EXPECT_TRUE(FontAtlasPool::releaseAtlas(atlas));
    // The two releases of first (as first and again) matched its two lookups, so this extra
    // release finds nothing.
    EXPECT_FALSE(FontAtlasPool::releaseAtlas(first)) << "the last release took it out of the pool";
}

TEST_F(BitmapFontsTest, ACharMapFillsRowsOfCellsFromItsFirstCharacter) {
    RefPtr<Texture2D> texture = blankTexture(256, 64);
    for (float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE(scale);
        _director->setContentScaleFactor(scale);
        // With a 256 x 64 texture and 16 x 32 cells there are 256 / 16 = 16 columns and 64 / 32 =
        // 2 rows. Starting at 48, the letters run from 48 to 79.
        RefPtr<FontCharMap> font(FontCharMap::createFromTexture(texture.get(), 16, 32, 48));
        ASSERT_TRUE(font);
        auto atlas = RefPtr<FontAtlas>::adopt(font->createFontAtlas());
        ASSERT_TRUE(atlas);
        EXPECT_EQ(atlas->getLetterDefinitions().size(), 32u) << "2 rows of 16";
        EXPECT_EQ(atlas->getLineHeight(), 32.0f);
        LetterDefinition d;
        // 47 comes before the first character and 80 comes after the last cell, so neither has a
        // definition.
        EXPECT_FALSE(atlas->getLetterDefinition(47, d));
        EXPECT_FALSE(atlas->getLetterDefinition(80, d));
        ASSERT_TRUE(atlas->getLetterDefinition(79, d));
        // 64 = 48 + 16 is the first cell of the second row: U is 0 and V is one cell height, 32
        // pixels, divided by the scale.
        ASSERT_TRUE(atlas->getLetterDefinition(64, d));
        EXPECT_EQ(d.U, 0.0f);
        EXPECT_FLOAT_EQ(d.V, 32.0f / scale);
        EXPECT_FLOAT_EQ(d.width, 16.0f / scale);
        EXPECT_FLOAT_EQ(d.height, 32.0f / scale);
        EXPECT_EQ(d.xAdvance, 16);
        ASSERT_TRUE(atlas->getLetterDefinition(49, d));
        // 49 is the second cell of the first row, one cell width across.
        EXPECT_FLOAT_EQ(d.U, 16.0f / scale);
        EXPECT_EQ(d.V, 0.0f);
        EXPECT_EQ(atlas->getTexture(0), texture.get());
        EXPECT_TRUE(kerningArray(*font, U"0123").empty()) << "no kerning";
    }

    // Cells of no size make no grid.
    for (auto [w, h] : {std::pair{0, 32}, std::pair{16, 0}, std::pair{-16, 32}, std::pair{300, 32}}) {
        // Each of these sizes fits no whole cell: a zero width or height, a negative width, or a
        // 300 width in a 256-wide texture. The font is still made, but making its atlas fails.
        RefPtr<FontCharMap> font(FontCharMap::createFromTexture(texture.get(), w, h, 48));
        ASSERT_TRUE(font);
        EXPECT_EQ(font->createFontAtlas(), nullptr) << w << " x " << h;
    }
    // A missing picture or plist fails at font creation, unlike the bad cell sizes above.
    EXPECT_EQ(FontCharMap::createFromFile("missing.png", 16, 32, 48), nullptr);
    EXPECT_EQ(FontCharMap::createFromPlist("missing.plist"), nullptr);
}

TEST_F(BitmapFontsTest, CharMapLettersAdvanceByTheirCellAndDoNotShrink) {
    RefPtr<Label> label = emptyLabel();
    // The digits plist describes 24 x 32 cells that start at '0'. ':' comes right after '9', so it
    // is in the grid.
    ASSERT_TRUE(label->setCharMapFromPlist(bitmapFontDir() + "/digits.plist"));
    EXPECT_EQ(label->getFontKind(), LabelFontKind::CHAR_MAP);
    label->setString("0123:");
    label->getContentSize();
    ASSERT_EQ(label->getStringLength(), 5);
    // Each letter starts exactly one cell width after the one before: 0, 24, 48, 72 and 96. The
    // label is 5 × 24 = 120 wide and one cell, 32, high.
    for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(info(label.get(), i).positionX, 24.0f * float(i)) << i;
    EXPECT_EQ(label->getContentSize(), Size(120, 32));
    EXPECT_EQ(quads(label.get()), 5);

    // Char-map labels refuse to shrink. The mode stays NONE and the positions are unchanged.
    label->setOverflowMode(LabelOverflow::SHRINK);
    EXPECT_EQ(label->getOverflowMode(), LabelOverflow::NONE);
    label->getContentSize();
    for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(info(label.get(), i).positionX, 24.0f * float(i)) << i;

    // The other two ways to the same grid.
    RefPtr<Label> fromFile = emptyLabel();
    // The picture and the texture routes are given the plist's grid (24 x 32 from '0') by hand, so
    // all three must measure the same.
    ASSERT_TRUE(fromFile->setCharMapFromFile(bitmapFontDir() + "/digits.png", 24, 32, '0'));
    RefPtr<Label> fromTexture = emptyLabel();
    Texture2D* digits = _director->getTextureCache()->addImage(bitmapFontDir() + "/digits.png");
    ASSERT_TRUE(fromTexture->setCharMapFromTexture(digits, 24, 32, '0'));
    for (Label* other : {fromFile.get(), fromTexture.get()}) {
        other->setString("0123:");
        EXPECT_EQ(other->getContentSize(), Size(120, 32));
    }
    // A failed char-map load turns the label back into a system-font label.
    EXPECT_FALSE(fromFile->setCharMapFromFile("missing.png", 24, 32, '0'));
    EXPECT_EQ(fromFile->getFontKind(), LabelFontKind::SYSTEM_FONT);
}

TEST_F(BitmapFontsTest, BitmapFontLettersAreKernedAndScaledToTheAskedSize) {
    const std::string file = writeSmallFont("bmfont-label");
    RefPtr<Label> label = emptyLabel();
    ASSERT_TRUE(label->setBitmapFontFile(file));
    EXPECT_EQ(label->getFontKind(), LabelFontKind::BITMAP_FONT);
    // With no size given, the label renders at the size in the info line.
    EXPECT_EQ(label->getRenderingFontSize(), 32.0f) << "the design size";
    label->setString("AV");
    label->getContentSize();
    // A: offset 1, advance 22, then the pair's -2; V: offset 0.
    EXPECT_FLOAT_EQ(info(label.get(), 0).positionX, 1.0f);
    // V starts at A's advance of 22, plus the -2 kerning, plus its own offset of 0. That gives 20.
    // The label is 22 - 2 + 20 = 40 wide, and the line height of 40 sets its height.
    EXPECT_FLOAT_EQ(info(label.get(), 1).positionX, 20.0f);
    EXPECT_FLOAT_EQ(info(label.get(), 0).positionY, -7.0f);
    EXPECT_EQ(label->getContentSize(), Size(40, 40));

    // Asking for 64 on a font designed at 32 doubles everything taken from the cells.
    ASSERT_TRUE(label->setBitmapFontFile(file, Vec2::ZERO, 64));
    label->getContentSize();
    EXPECT_EQ(label->getRenderingFontSize(), 64.0f);
    // The kerning is not scaled along with the rest. V lands at 2 × 22 - 2 = 42, and the width is
    // 44 - 2 + 40 = 82.
    EXPECT_FLOAT_EQ(info(label.get(), 0).positionX, 2.0f);
    EXPECT_FLOAT_EQ(info(label.get(), 1).positionX, 42.0f);
    EXPECT_EQ(label->getContentSize(), Size(82, 80));
    // A's cell is 20 wide, so at double size its quad spans 40.
    EXPECT_FLOAT_EQ(label->getBatchNodes().at(0)->getTextureAtlas()->getQuads()[0].topRight.position.x -
                        label->getBatchNodes().at(0)->getTextureAtlas()->getQuads()[0].topLeft.position.x,
                    40.0f)
        << "the letter drawn twice its width";

    // A missing description fails without changing the test's outcome. The kind checks for that
    // case are in the broken-fonts test.
    EXPECT_FALSE(label->setBitmapFontFile("missing.fnt"));
}

TEST_F(BitmapFontsTest, AShrinkingBitmapFontLabelScalesItsLettersDownUntilTheTextFits) {
    const std::string file = writeSmallFont("bmfont-shrink");
    RefPtr<Label> label = emptyLabel();
    // The image offset (2, 0) picks a pooled atlas of its own. The shrink must keep using that
    // atlas rather than fetching another one.
    ASSERT_TRUE(label->setBitmapFontFile(file, Vec2(2, 0)));
    FontAtlas* atlas = label->getFontAtlas();
    label->setString("AVAV");
    // "AVAV" is about 80 wide at the design size, so it cannot fit into 60 without shrinking.
    label->setDimensions(60, 40);
    label->setOverflowMode(LabelOverflow::SHRINK);
    label->getContentSize();
    // Layout runs twice, so whatever the first pass changed is measured again.
    label->getContentSize();
    EXPECT_LT(label->getRenderingFontSize(), 32.0f);
    EXPECT_GT(label->getRenderingFontSize(), 0.0f);
    float right = 0.0f;
    for (float width : label->getLinesWidth()) right = std::max(right, width);
    EXPECT_LE(right, 60.0f) << "the text fits the box";
    EXPECT_EQ(label->getStringNumLines(), 1);
    // Shrinking only changes the rendering size. It does not swap the atlas.
    EXPECT_EQ(label->getFontAtlas(), atlas) << "the same cells, at the image offset the label was given";
}

TEST_F(BitmapFontsTest, AFontWithoutADesignSizeIsShownAtItsOwnSize) {
    // No info line: the file never says what size it was drawn at.
    const std::string dir = std::filesystem::path(writeSmallFont("bmfont-nosize")).parent_path().string();
    // The page picture was copied by writeSmallFont into the same folder, so this file's page
    // resolves.
    std::ofstream(dir + "/nosize.fnt") << "common lineHeight=40\npage id=0 file=\"russo.png\"\n"
                                          "char id=65 x=10 y=20 width=20 height=24 xoffset=1 yoffset=7 xadvance=22\n";
    RefPtr<Label> label = emptyLabel();
    ASSERT_TRUE(label->setBitmapFontFile(dir + "/nosize.fnt", Vec2::ZERO, 20));
    label->setString("AA");
    // The asked size of 20 is ignored because there is no design size to scale from. Two advances
    // of 22 give 44, and the line height gives 40.
    EXPECT_EQ(label->getContentSize(), Size(44, 40));
    // The second A starts at 22 plus its offset of 1.
    EXPECT_FLOAT_EQ(info(label.get(), 1).positionX, 23.0f);
}

TEST_F(BitmapFontsTest, ADirectorResetForgetsTheDescriptionsButNotTheFontsOfLabels) {
    const std::string file = writeSmallFont("bmfont-reset");
    RefPtr<Label> label = emptyLabel();
    ASSERT_TRUE(label->setBitmapFontFile(file));
    label->setString("AV");
    label->getContentSize();
    FontAtlas* atlas = label->getFontAtlas();
    BMFontConfiguration* before = BMFontConfiguration::loadCached(file);
    ASSERT_NE(before, nullptr);

    // end() followed by one more mainLoop tears the director down. The pointer is cleared so
    // nothing uses the dead one.
    _director->end();
    _director->mainLoop();  // the purge: the director is gone after it
    _director = nullptr;

    // Bitmap atlases are not purged: the label keeps its atlas, font and description.
    EXPECT_EQ(label->getFontAtlas(), atlas);
    EXPECT_EQ(label->getFontKind(), LabelFontKind::BITMAP_FONT);
    // The font held by the label's atlas still points at the description that was cached before
    // the reset.
    EXPECT_EQ(static_cast<FontFNT*>(atlas->getFont())->getConfiguration(), before);
    // The old description still holds all three glyphs, the 70000 one included.
    EXPECT_EQ(before->getGlyphs().size(), 3u);
    EXPECT_NE(atlas->getTexture(0), nullptr);

    // The cache forgot the file: it is read again.
    std::ofstream(file, std::ios::trunc) << "info face=\"again\" size=20 padding=0,0,0,0\n";
    BMFontConfiguration* after = BMFontConfiguration::loadCached(file);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->getFontSize(), 20);

    // The label is released while no director exists, before a new one is made.
    label = nullptr;
    // A director for the tear-down.
    _director = Director::getInstance();
    // The new director is given the fixture's view so TearDown and the fixture can use it.
    _director->setGLView(_view);
}

TEST_F(BitmapFontsTest, TheAtlasLabelDrawsOneCellPerByte) {
    // 10 cells of 12 x 32 a row, 2 rows.
    RefPtr<Texture2D> texture = blankTexture(120, 64);
    RefPtr<LabelAtlas> label(LabelAtlas::create());
    ASSERT_TRUE(label);
    EXPECT_EQ(label->getString(), "");
    label->setIgnoreContentScale(true);
    // The first character is '.', so every byte maps to a cell by subtracting '.' from it.
    ASSERT_TRUE(label->initWithTexture(".", texture.get(), 12, 32, '.'));
    // A 120-wide texture holds 120 / 12 = 10 cells per row.
    EXPECT_EQ(label->getItemsPerRow(), 10);
    TextureAtlas* atlas = label->getTextureAtlas();
    const V3F_C4B_T2F_Quad* q = atlas->getQuads();
    EXPECT_EQ(q[0].topLeft.texCoord.u, 0.0f) << "the first character is cell 0";
    EXPECT_EQ(q[0].topLeft.texCoord.v, 0.0f);
    // One cell spans 12 / 120 = 0.1 of the width and 32 / 64 = 0.5 of the height.
    EXPECT_FLOAT_EQ(q[0].bottomRight.texCoord.u, 0.1f);
    EXPECT_FLOAT_EQ(q[0].bottomRight.texCoord.v, 0.5f);

    // "-" lies one below "." : cell 255, column 5, row 25. "9" is cell 11: column 1, row 1.
    label->setString("-9/");
    EXPECT_EQ(label->getString(), "-9/");
    q = atlas->getQuads();
    EXPECT_FLOAT_EQ(q[0].topLeft.texCoord.u, 0.5f);
    // Row 25 starts at 25 × 32 / 64 = 12.5, which is past the texture's height.
    EXPECT_FLOAT_EQ(q[0].topLeft.texCoord.v, 12.5f);
    EXPECT_FLOAT_EQ(q[1].topLeft.texCoord.u, 0.1f);
    EXPECT_FLOAT_EQ(q[1].topLeft.texCoord.v, 0.5f);
    EXPECT_FLOAT_EQ(q[2].topLeft.texCoord.u, 0.1f) << "'/' is cell 1";
    // Each quad is placed one cell width after the last. The third quad spans x from 24 to 36 and
    // y from 0 to 32.
    EXPECT_EQ(q[2].bottomLeft.position, Vec3(24, 0, 0));
    EXPECT_EQ(q[2].topRight.position, Vec3(36, 32, 0));
    EXPECT_EQ(label->getContentSize(), Size(36, 32));
    EXPECT_EQ(atlas->getTotalQuads(), 3);
    EXPECT_EQ(label->getQuadsToDraw(), 3);

    // A shorter text keeps the quads but draws only its own.
    label->setString("..");
    // The atlas keeps the three quads it already filled. Only the number drawn goes down to the
    // new length.
    EXPECT_EQ(atlas->getTotalQuads(), 3);
    EXPECT_EQ(label->getQuadsToDraw(), 2);
    EXPECT_EQ(label->getContentSize(), Size(24, 32));

    label->setTag(7);
    EXPECT_EQ(label->getDescription(), "<LabelAtlas | Tag = 7, Label = '..'>");

    // Opacity and color are written into the quads' vertex colors. That is why the quads are read
    // again afterwards.
    label->setOpacity(128);
    label->setColor(Color3B(255, 0, 0));
    q = atlas->getQuads();
    EXPECT_EQ(q[1].bottomRight.color.a, 128);
    // Red is only checked as non-zero, because the opacity may be mixed into the stored value.
    EXPECT_GT(q[1].bottomRight.color.r, 0);
    EXPECT_EQ(q[1].bottomRight.color.g, 0);

    // More bytes than an atlas can ever hold: as many as fit are written, the rest left out.
    label->setString(std::string(TextureAtlas::kMaxCapacity + 100, '.'));
    EXPECT_EQ(atlas->getCapacity(), TextureAtlas::kMaxCapacity);
    EXPECT_EQ(atlas->getTotalQuads(), TextureAtlas::kMaxCapacity);
}

TEST_F(BitmapFontsTest, AFrameWithBitmapAndCharMapLabelsAndTheStatistics) {
    const test::RGBA background{30, 50, 90, 255};
    Scene* scene = Scene::create();
    // The full-screen layer gives a known background color. Every pixel check below compares
    // against it.
    scene->addChild(LayerColor::create(Color4B(background.r, background.g, background.b, 255), 1500, 750));

    Label* bitmap = Label::createWithSystemFont("", "sans-serif", 12);
    ASSERT_TRUE(bitmap->setBitmapFontFile(bitmapFontDir() + "/russo.fnt", Vec2::ZERO, 64));
    bitmap->setString("Bitmap font: AVATAR 2-1");
    bitmap->setAnchorPoint(Vec2::ZERO);
    bitmap->setPosition(Vec2(60, 520));
    scene->addChild(bitmap);

    Label* shadowed = Label::createWithSystemFont("", "sans-serif", 12);
    ASSERT_TRUE(shadowed->setBitmapFontFile(bitmapFontDir() + "/russo.fnt"));
    shadowed->setString("Shadowed, in orange");
    shadowed->setColor(Color3B(255, 160, 40));
    // The shadow is offset 3 right and 3 down, so its black pixels reach below the label's own
    // band.
    shadowed->enableShadow(Color4B(0, 0, 0, 255), Size(3, -3));
    shadowed->setAnchorPoint(Vec2::ZERO);
    shadowed->setPosition(Vec2(60, 420));
    scene->addChild(shadowed);

    Label* cells = Label::createWithSystemFont("", "sans-serif", 12);
    ASSERT_TRUE(cells->setCharMapFromPlist(bitmapFontDir() + "/digits.plist"));
    cells->setString("12:45:09");
    // At scale 2 the 32-high cells cover 280 to 344, which matches the band checked for the
    // char-map label.
    cells->setScale(2.0f);
    cells->setAnchorPoint(Vec2::ZERO);
    cells->setPosition(Vec2(60, 280));
    scene->addChild(cells);

    _director->runWithScene(scene);
    // The fixture's fresh GL state emptied the director's matrix stacks: its projection, which the
    // statistics are drawn with, is set again.
    _director->setProjection(_director->getProjection());
    _director->setDisplayStats(true);
    // The statistics are turned on before these frames run, and only the last frame is examined.
    for (int i = 0; i < 3; ++i) _director->mainLoop();
    const test::Frame& frame = _view->lastFrame();
    ASSERT_FALSE(frame.empty());
    EXPECT_TRUE(frame.writePng("bitmap_fonts.png"));

    // Counts the pixels in the half-open box [x0, x1) × [y0, y1) that pass the given color test.
    auto inkIn = [&](int x0, int y0, int x1, int y1, auto test) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += test(frame.at(x, y));
        return n;
    };
    auto white = [](const test::RGBA& c) { return c.r > 220 && c.g > 220 && c.b > 220; };
    auto orange = [](const test::RGBA& c) { return c.r > 200 && c.g > 120 && c.g < 200 && c.b < 90; };
    auto black = [](const test::RGBA& c) { return c.r < 20 && c.g < 20 && c.b < 30; };
    // A pixel counts as ink when it differs from the background by more than a tolerance of 8.
    auto notBackground = [&](const test::RGBA& c) { return !test::near(c, background, 8); };
    EXPECT_GT(inkIn(60, 520, 900, 600, white), 2000) << "the bitmap-font label";
    EXPECT_GT(inkIn(60, 420, 600, 460, orange), 500) << "the shadowed label";
    // The black band starts at 410, below the orange one, to take in the shadow's downward offset.
    EXPECT_GT(inkIn(60, 410, 600, 460, black), 200) << "its shadow";
    EXPECT_GT(inkIn(60, 280, 800, 344, white), 3000) << "the char-map label";
    // From 200 to 270 lies the gap between the char-map label and the statistics, which should
    // show only background.
    EXPECT_EQ(inkIn(60, 200, 1500, 270, notBackground), 0) << "nothing below the labels";
    // The statistics: three lines of cells in the bottom-left corner.
    EXPECT_GT(inkIn(0, 0, 200, 80, notBackground), 300) << "the director's statistics";
    // Right of x = 300 the bottom rows must be empty, so the statistics stay in the corner.
    EXPECT_EQ(inkIn(300, 0, 1500, 80, notBackground), 0);
}

}  // namespace
}  // namespace dk
