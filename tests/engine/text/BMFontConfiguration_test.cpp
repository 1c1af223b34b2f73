// Reading bitmap-font descriptions: the text and binary forms of the generated font agree, the
// lines and blocks each form is made of, the cache, and damaged files that give no configuration
// at all (run under ASan, nothing is read outside the data).
#include "engine/text/fonts/BMFontConfiguration.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/base/AutoreleasePool.h"
#include "engine/core/base/AutoreleasePoolManager.h"
#include "engine/core/base/RefPtr.h"
#include "engine/core/files/FileUtils.h"
#include "tests/engine/text/FontTestSupport.h"
#include "tests/support/TestPaths.h"

namespace dk {
namespace {

using Config = BMFontConfiguration;

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

RefPtr<Config> fromText(const std::string& text, const std::string& fntFile = "/fonts/test.fnt") {
    return RefPtr<Config>(Config::createWithData(text, fntFile));
}

// The binary form built block by block.
struct Binary {
    std::string bytes{"BMF\x03", 4};

    static void u16(std::string& out, int v) {
        out += char(v & 0xFF);
        out += char((v >> 8) & 0xFF);
    }
    static void u32(std::string& out, std::uint32_t v) {
        u16(out, int(v & 0xFFFF));
        u16(out, int(v >> 16));
    }
    Binary& block(int type, const std::string& body) { return blockSized(type, std::uint32_t(body.size()), body); }
    // A block whose header claims `size` bytes, whatever follows.
    Binary& blockSized(int type, std::uint32_t size, const std::string& body) {
        bytes += char(type);
        u32(bytes, size);
        bytes += body;
        return *this;
    }
    static std::string kerningPairs(int count) {
        std::string body;
        for (int i = 0; i < count; ++i) {
            u32(body, std::uint32_t('A' + i));
            u32(body, std::uint32_t('V'));
            u16(body, -1 - i);
        }
        return body;
    }
    static std::string charRecord(std::uint32_t id, int x, int y, int w, int h, int xo, int yo, int xa) {
        std::string r;
        u32(r, id);
        for (int v : {x, y, w, h, xo, yo, xa}) u16(r, v);
        r += '\0';
        r += '\x0F';
        return r;
    }
};

TEST(BMFontConfiguration, TheTextAndBinaryFormsOfOneFontGiveEqualConfigurations) {
    const std::string dir = test::fonts::bitmapFontDir();
    RefPtr<Config> text(Config::create(dir + "/russo.fnt"));
    RefPtr<Config> binary(Config::create(dir + "/russo-binary.fnt"));
    ASSERT_TRUE(text) << "the build draws the fixture font into " << dir;
    ASSERT_TRUE(binary);

    EXPECT_EQ(text->getGlyphs().size(), 95u) << "printable ASCII";
    EXPECT_FALSE(text->getKerning().empty());
    EXPECT_EQ(text->getFontSize(), 32);
    EXPECT_GT(text->getCommonHeight(), 32);
    EXPECT_EQ(text->getAtlasName(), dir + "/russo.png");
    const BitmapFontGlyph& a = text->getGlyphs().at('A');
    EXPECT_GT(a.width, 10.0f);
    EXPECT_GT(a.xAdvance, 10);

    EXPECT_EQ(binary->getGlyphs(), text->getGlyphs());
    EXPECT_EQ(binary->getKerning(), text->getKerning());
    EXPECT_EQ(binary->getCharacterSet(), text->getCharacterSet());
    EXPECT_EQ(binary->getCommonHeight(), text->getCommonHeight());
    EXPECT_EQ(binary->getFontSize(), text->getFontSize());
    EXPECT_EQ(binary->getPadding(), text->getPadding());
    EXPECT_EQ(binary->getAtlasName(), text->getAtlasName());
}

TEST(BMFontConfiguration, TextLinesAreReadByTheirStart) {
    const std::string info = "info face=\"T\" size=24 bold=0 padding=1,2,3,4 spacing=1,1\n";
    const std::string common = "common lineHeight=30 base=24 scaleW=64 scaleH=64 pages=1\n";
    const std::string charA =
        "char id=65   x=1   y=2   width=10   height=12   xoffset=-1   yoffset=3   xadvance=11   page=0  chnl=15\n";
    struct Case {
        const char* name;
        std::string text;
        std::function<void(const Config&)> check;
    };
    const Case cases[] = {
        {"a final kerning line without newline is lost",
         info + charA + "kerning first=65 second=86 amount=-2\nkerning first=86 second=65 amount=-3",
         [](const Config& c) {
             EXPECT_EQ(c.getKerning().count(Config::kerningKey('A', 'V')), 1u);
             EXPECT_EQ(c.getKerning().at(Config::kerningKey('A', 'V')), -2);
             EXPECT_EQ(c.getKerning().count(Config::kerningKey('V', 'A')), 0u);
         }},
        {"the count line is ignored, a char line read", info + "chars count=7\n" + charA,
         [](const Config& c) {
             ASSERT_EQ(c.getGlyphs().size(), 1u);
             EXPECT_EQ(c.getCharacterSet(), std::set<std::uint32_t>{65});
             const BitmapFontGlyph expected{65, 1, 2, 10, 12, -1, 3, 11};
             EXPECT_EQ(c.getGlyphs().at(65), expected);
         }},
        {"info and common lines", info + common,
         [](const Config& c) {
             EXPECT_EQ(c.getFontSize(), 24);
             EXPECT_EQ(c.getPadding(), (BitmapFontPadding{4, 1, 2, 3})) << "top, right, bottom, left in the file";
             EXPECT_EQ(c.getCommonHeight(), 30);
         }},
        {"two page lines: the second names the atlas", "page id=0 file=\"first.png\"\npage id=1 file=\"second.png\"\n",
         [](const Config& c) { EXPECT_EQ(c.getAtlasName(), "/fonts/second.png"); }},
        {"a char line without one of its keys is left out",
         charA + "char id=66 x=1 y=2 width=10 height=12 xoffset=0 yoffset=0 page=0\n",
         [](const Config& c) { EXPECT_EQ(c.getCharacterSet(), std::set<std::uint32_t>{65}); }},
        {"a character id above 16 bits is kept",
         "char id=70000 x=0 y=0 width=4 height=4 xoffset=0 yoffset=0 xadvance=5\n",
         [](const Config& c) { EXPECT_EQ(c.getGlyphs().count(70000), 1u); }},
        {"a 10 KB line is read whole",
         "info face=\"" + std::string(10240, 'x') + "\" size=17 padding=0,0,0,0\n" + charA,
         [](const Config& c) {
             EXPECT_EQ(c.getFontSize(), 17);
             EXPECT_EQ(c.getGlyphs().size(), 1u);
         }},
        {"a single 10 KB line without newline gives an empty configuration",
         "char id=65 x=0 y=0 width=4 height=4 xoffset=0 yoffset=0 xadvance=5 " + std::string(10240, ' '),
         [](const Config& c) {
             EXPECT_TRUE(c.getCharacterSet().empty());
             EXPECT_TRUE(c.getGlyphs().empty());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RefPtr<Config> config = fromText(c.text);
        ASSERT_TRUE(config);
        c.check(*config);
    }
}

TEST(BMFontConfiguration, BinaryBlocksAreReadRecordByRecord) {
    std::string info;
    Binary::u16(info, 40);
    info += std::string(5, '\0');
    info += "\x01\x02\x03\x04";  // padding up, right, down, left
    info += std::string(3, '\0');
    info += "Face";
    info += '\0';
    std::string common;
    Binary::u16(common, 44);
    common += std::string(13, '\0');

    Binary one;
    one.block(1, info).block(2, common).block(3, std::string("page.png\0other.png\0", 19));
    one.block(4, Binary::charRecord(65, 3, 4, 20, 22, -2, 5, 21) + Binary::charRecord(70000, 0, 0, 1, 1, 0, 0, 1));
    one.block(9, "a block nobody reads");
    one.block(5, Binary::kerningPairs(1));
    RefPtr<Config> config = fromText(one.bytes, "/fonts/b.fnt");
    ASSERT_TRUE(config);
    EXPECT_EQ(config->getFontSize(), 40);
    EXPECT_EQ(config->getPadding(), (BitmapFontPadding{4, 1, 2, 3}));
    EXPECT_EQ(config->getCommonHeight(), 44);
    EXPECT_EQ(config->getAtlasName(), "/fonts/page.png") << "the first page";
    EXPECT_EQ(config->getGlyphs().at(65), (BitmapFontGlyph{65, 3, 4, 20, 22, -2, 5, 21}));
    EXPECT_EQ(config->getCharacterSet(), (std::set<std::uint32_t>{65, 70000}));
    ASSERT_EQ(config->getKerning().size(), 1u) << "a kerning block of 10 bytes";
    EXPECT_EQ(config->getKerning().at(Config::kerningKey('A', 'V')), -1);

    Binary ten;
    ten.block(5, Binary::kerningPairs(10));
    config = fromText(ten.bytes);
    ASSERT_TRUE(config);
    EXPECT_EQ(config->getKerning().size(), 10u) << "a kerning block of 100 bytes";
    EXPECT_EQ(config->getKerning().at(Config::kerningKey('A' + 9, 'V')), -10);

    config = fromText(std::string("BMF\x03", 4));
    ASSERT_TRUE(config) << "the header alone";
    EXPECT_TRUE(config->getCharacterSet().empty());
}

TEST(BMFontConfiguration, DamagedFilesGiveNoConfiguration) {
    std::string shortInfo(5, '\0');
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"first byte 0", std::string("\0info face=\"x\" size=3\n", 23)},
        {"a block size past the end", Binary().blockSized(4, 40, Binary::charRecord(65, 0, 0, 1, 1, 0, 0, 1)).bytes},
        {"a block size with the sign bit", Binary().blockSized(5, 0xFFFFFFF6u, Binary::kerningPairs(1)).bytes},
        {"a block header cut short", Binary().block(5, Binary::kerningPairs(1)).bytes + "\x05\x0A"},
        {"an info block shorter than its fields", Binary().block(1, shortInfo).bytes},
        {"a common block shorter than its field", Binary().block(2, "\x01").bytes},
        {"a page name without its end", Binary().block(3, "page.png").bytes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(fromText(c.bytes));
    }

    const std::string dir = test::makeTempDir("bmfont-damaged");
    writeFile(dir + "/empty.fnt", "");
    EXPECT_FALSE(Config::create(dir + "/empty.fnt"));
    EXPECT_FALSE(Config::loadCached(dir + "/empty.fnt"));
    EXPECT_FALSE(Config::create(dir + "/missing.fnt"));
}

TEST(BMFontConfiguration, TheSameFileIsReadOnceUntilTheCacheIsCleared) {
    const std::string dir = test::makeTempDir("bmfont-cache");
    const std::string file = dir + "/cached.fnt";
    writeFile(file, "info face=\"c\" size=10 padding=0,0,0,0\n");
    Config* first = Config::loadCached(file);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getFontSize(), 10);

    // Changed on disk: the cache does not read it again.
    writeFile(file, "info face=\"c\" size=20 padding=0,0,0,0\n");
    EXPECT_EQ(Config::loadCached(file), first);
    EXPECT_EQ(first->getFontSize(), 10);

    AutoreleasePoolManager::getInstance()->getCurrentPool()->clear();
    RefPtr<Config> kept(first);
    Config::clearCache();
    EXPECT_EQ(kept->getReferenceCount(), 1u) << "the cache let go of its reference";
    Config* second = Config::loadCached(file);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getFontSize(), 20);
    Config::clearCache();
}

}  // namespace
}  // namespace dk
