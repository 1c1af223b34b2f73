// Reading bitmap-font descriptions: the text and binary forms of the generated font agree, the
// lines and blocks each form is made of, the cache, and damaged files that give no configuration
// at all (run under ASan, nothing is read outside the data).
#include "engine/text/fonts/BMFontConfiguration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/base/AutoreleasePool.h"
#include "engine/core/base/AutoreleasePoolManager.h"
#include "engine/core/base/RefPtr.h"
#include "engine/core/files/FileUtils.h"
#include "engine/text/fonts/FileInsideFolder.h"
#include "tests/engine/text/FontTestSupport.h"
#include "tests/support/TestPaths.h"

namespace dk {
namespace {

using Config = BMFontConfiguration;

// Truncates and writes the bytes in binary mode, so a file can be rewritten many times in one
// test. The ASSERT in this void helper ends only the helper, not the calling test.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

// Wraps the result of createWithData so a refused font shows as an empty RefPtr. The fntFile path
// is the one the page name is joined to: "second.png" under the default path becomes
// "/fonts/second.png".
RefPtr<Config> fromText(const std::string& text, const std::string& fntFile = "/fonts/test.fnt") {
    return RefPtr<Config>(Config::createWithData(text, fntFile));
}

// The binary form built block by block.
struct Binary {
    // Every Binary starts with the four header bytes, and blocks are appended after them. A Binary
    // with no block is the header-alone case, which must still give an empty configuration.
    std::string bytes{"BMF\x03", 4};

    // Little-endian, low byte first: 40 gives 0x28 0x00, and -2 gives 0xFE 0xFF, so signed amounts
    // and offsets come out as two's complement. Bits above the sixteenth are dropped.
    static void u16(std::string& out, int v) {
        out += char(v & 0xFF);
        out += char((v >> 8) & 0xFF);
    }
    // The low half goes first, so 0x110000 is written as 00 00 11 00 and 0xFFFFFFFF as four 0xFF
    // bytes.
    static void u32(std::string& out, std::uint32_t v) {
        u16(out, int(v & 0xFFFF));
        u16(out, int(v >> 16));
    }
    // The header's size is the body's true length; blockSized is the way to make a header that
    // lies.
    Binary& block(int type, const std::string& body) { return blockSized(type, std::uint32_t(body.size()), body); }
    // A block whose header claims `size` bytes, whatever follows.
    Binary& blockSized(int type, std::uint32_t size, const std::string& body) {
        // Layout of a block: one type byte, a four-byte little-endian size, then the body. Nothing
        // here checks the size against the body, which is how the damaged cases get a size past
        // the end or one with the sign bit set.
        bytes += char(type);
        u32(bytes, size);
        bytes += body;
        return *this;
    }
    // Each pair is 10 bytes: first id (u32), second id (u32), amount (u16). Pair i is ('A'+i, 'V')
    // with amount -1-i, so one pair is a 10-byte block and ten pairs a 100-byte block whose last
    // pair is ('J', 'V', -10).
    static std::string kerningPairs(int count) {
        std::string body;
        for (int i = 0; i < count; ++i) {
            u32(body, std::uint32_t('A' + i));
            u32(body, std::uint32_t('V'));
            u16(body, -1 - i);
        }
        return body;
    }
    // 20 bytes per record: a 4-byte id, the seven 16-bit fields in the order x, y, width, height,
    // xoffset, yoffset, xadvance, then a page byte of 0 and a channel byte of 0x0F.
    static std::string charRecord(std::uint32_t id, int x, int y, int w, int h, int xo, int yo, int xa) {
        std::string r;
        u32(r, id);
        for (int v : {x, y, w, h, xo, yo, xa}) u16(r, v);
        r += '\0';
        r += '\x0F';
        return r;
    }
};

// Both files come from the fixture font that the build draws. The text form supplies the expected
// values, and the binary form must then match it on every getter, from glyphs and kerning down to
// padding and atlas name.
TEST(BMFontConfiguration, TheTextAndBinaryFormsOfOneFontGiveEqualConfigurations) {
    const std::string dir = test::fonts::bitmapFontDir();
    RefPtr<Config> text(Config::create(dir + "/russo.fnt"));
    RefPtr<Config> binary(Config::create(dir + "/russo-binary.fnt"));
    ASSERT_TRUE(text) << "the build draws the fixture font into " << dir;
    ASSERT_TRUE(binary);

    // 95 is the count of codes 0x20 through 0x7E.
    EXPECT_EQ(text->getGlyphs().size(), 95u) << "printable ASCII";
    EXPECT_FALSE(text->getKerning().empty());
    EXPECT_EQ(text->getFontSize(), 32);
    EXPECT_GT(text->getCommonHeight(), 32);
    // The page name in the file is joined to the folder of the .fnt file.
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

// Each case parses its text under the default path "/fonts/test.fnt", and its check receives the
// configuration.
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
             // The second kerning line has no newline, so only the first pair is kept. kerningKey
             // is ordered, and ('V','A') stays absent.
             EXPECT_EQ(c.getKerning().count(Config::kerningKey('A', 'V')), 1u);
             EXPECT_EQ(c.getKerning().at(Config::kerningKey('A', 'V')), -2);
             EXPECT_EQ(c.getKerning().count(Config::kerningKey('V', 'A')), 0u);
         }},
        {"the count line is ignored, a char line read", info + "chars count=7\n" + charA,
         [](const Config& c) {
             // The "chars count" line adds no glyph; the single glyph comes from charA.
             ASSERT_EQ(c.getGlyphs().size(), 1u);
             EXPECT_EQ(c.getCharacterSet(), std::set<std::uint32_t>{65});
             // The brace order follows charA's values 65, 1, 2, 10, 12, -1, 3, 11: id, x, y,
             // width, height, xoffset, yoffset, xadvance.
             const BitmapFontGlyph expected{65, 1, 2, 10, 12, -1, 3, 11};
             EXPECT_EQ(c.getGlyphs().at(65), expected);
         }},
        {"info and common lines", info + common,
         [](const Config& c) {
             EXPECT_EQ(c.getFontSize(), 24);
             // The file's four padding values 1,2,3,4 come back as {4,1,2,3}: the fourth value
             // first, then the first three.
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
    // SCOPED_TRACE puts the case name on any failure. A null configuration stops the whole test
    // through ASSERT_TRUE, not just the case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RefPtr<Config> config = fromText(c.text);
        ASSERT_TRUE(config);
        c.check(*config);
    }
}

TEST(BMFontConfiguration, BinaryBlocksAreReadRecordByRecord) {
    // Info block, 19 bytes: font size 40 as u16, five zero bytes, the four padding bytes, three
    // zero bytes, then the NUL-ended face name. The zero bytes fill fields this test does not
    // check.
    std::string info;
    Binary::u16(info, 40);
    info += std::string(5, '\0');
    info += "\x01\x02\x03\x04";  // padding up, right, down, left
    info += std::string(3, '\0');
    info += "Face";
    info += '\0';
    std::string common;
    // Common block, 15 bytes: line height 44 as u16, then thirteen zero bytes.
    Binary::u16(common, 44);
    common += std::string(13, '\0');

    Binary one;
    // The explicit length 19 keeps both NUL-ended names; built from a plain char pointer, the
    // string would stop at the first NUL.
    one.block(1, info).block(2, common).block(3, std::string("page.png\0other.png\0", 19));
    // Two 20-byte records in one 40-byte block; the second has the id 70000, beyond 16 bits.
    one.block(4, Binary::charRecord(65, 3, 4, 20, 22, -2, 5, 21) + Binary::charRecord(70000, 0, 0, 1, 1, 0, 0, 1));
    // Block type 9 is none of the types read here. The kerning block after it is still found, as
    // the kerning assertion below requires, so an unread block is passed over by its size.
    one.block(9, "a block nobody reads");
    one.block(5, Binary::kerningPairs(1));
    // The binary bytes go through the same createWithData call as text.
    RefPtr<Config> config = fromText(one.bytes, "/fonts/b.fnt");
    ASSERT_TRUE(config);
    EXPECT_EQ(config->getFontSize(), 40);
    EXPECT_EQ(config->getPadding(), (BitmapFontPadding{4, 1, 2, 3}));
    EXPECT_EQ(config->getCommonHeight(), 44);
    // Of the two names in the page block, the first becomes the atlas.
    EXPECT_EQ(config->getAtlasName(), "/fonts/page.png") << "the first page";
    EXPECT_EQ(config->getGlyphs().at(65), (BitmapFontGlyph{65, 3, 4, 20, 22, -2, 5, 21}));
    EXPECT_EQ(config->getCharacterSet(), (std::set<std::uint32_t>{65, 70000}));
    ASSERT_EQ(config->getKerning().size(), 1u) << "a kerning block of 10 bytes";
    EXPECT_EQ(config->getKerning().at(Config::kerningKey('A', 'V')), -1);

    // Ten pairs, 100 bytes. The last, i = 9, is ('A'+9, 'V') with amount -1-9 = -10.
    Binary ten;
    ten.block(5, Binary::kerningPairs(10));
    config = fromText(ten.bytes);
    ASSERT_TRUE(config);
    EXPECT_EQ(config->getKerning().size(), 10u) << "a kerning block of 100 bytes";
    EXPECT_EQ(config->getKerning().at(Config::kerningKey('A' + 9, 'V')), -10);

    // The four header bytes with no block at all still give a configuration, with an empty
    // character set.
    config = fromText(std::string("BMF\x03", 4));
    ASSERT_TRUE(config) << "the header alone";
    EXPECT_TRUE(config->getCharacterSet().empty());
}

TEST(BMFontConfiguration, DamagedFilesGiveNoConfiguration) {
    // Five bytes, shorter than the 19-byte info block built in the previous test.
    std::string shortInfo(5, '\0');
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Each body is refused whole. The 23-byte length keeps the leading NUL. The 40-byte size
    // covers a 20-byte record. 0xFFFFFFF6 read as a signed 32-bit number is -10. "\x05\x0A" gives
    // a type and one size byte of four. The common body has one byte where the height needs two.
    // The page name has no NUL.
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

    // A file that exists but is empty is refused both by create and by the cache loader, and a
    // file that does not exist is refused by create.
    const std::string dir = test::makeTempDir("bmfont-damaged");
    writeFile(dir + "/empty.fnt", "");
    EXPECT_FALSE(Config::create(dir + "/empty.fnt"));
    EXPECT_FALSE(Config::loadCached(dir + "/empty.fnt"));
    EXPECT_FALSE(Config::create(dir + "/missing.fnt"));
}

// The line with `key=` given another value.
std::string withValue(std::string line, const std::string& key, const std::string& value) {
    // The search includes the leading space so that a key ending another key (offset inside
    // xoffset) is not matched. For key "id" in charA, " id=" is found at 4 and at = 4+2+2 = 8, the
    // value's first character. The value runs to the next space or newline, so "1,2,3,4" is
    // replaced as a whole. The key must be present.
    const std::size_t at = line.find(" " + key + "=") + key.size() + 2;
    line.replace(at, line.find_first_of(" \n", at) - at, value);
    return line;
}

// What creating the configuration logged; the configuration is left in `config`.
std::string logOf(const std::function<RefPtr<Config>()>& create, RefPtr<Config>& config) {
    // Stdout is captured only around the create call, so the returned text is exactly what
    // creating the configuration printed.
    testing::internal::CaptureStdout();
    config = create();
    return testing::internal::GetCapturedStdout();
}

// A number outside its field's range (from the field's type and what it means) refuses the whole
// font, with one log line that names the field and the file, instead of being wrapped or kept.
TEST(BMFontConfiguration, ANumberOutsideItsFieldRefusesTheFont) {
    const std::string info = "info face=\"T\" size=24 bold=0 padding=1,2,3,4 spacing=1,1\n";
    const std::string common = "common lineHeight=30 base=24 scaleW=64 scaleH=64 pages=1\n";
    const std::string charA = "char id=65 x=1 y=2 width=10 height=12 xoffset=-1 yoffset=3 xadvance=11 page=0 chnl=15\n";
    const std::string kerning = "kerning first=65 second=86 amount=-2\n";
    // A binary common block with line height 0, which the text case "lineHeight=0" shows is out of
    // range.
    std::string binaryCommon;
    Binary::u16(binaryCommon, 0);
    binaryCommon += std::string(13, '\0');
    std::string binaryKerning;
    // A kerning pair whose first id is 0xFFFFFFFF, above the last code point 0x10FFFF.
    Binary::u32(binaryKerning, 0xFFFFFFFFu);
    Binary::u32(binaryKerning, 'V');
    Binary::u16(binaryKerning, -2);
    struct Case {
        const char* field;
        std::string bytes;
    };
    const Case cases[] = {
        {"id", withValue(charA, "id", "4294967296")},  // 2^32, once kept as 0
        {"id", withValue(charA, "id", "-1")},  // once kept as 4294967295
        {"id", withValue(charA, "id", "1114112")},  // one past the last code point
        {"id", withValue(charA, "id", "99999999999999999999")},  // past 64 bits
        {"x", withValue(charA, "x", "-1")},
        {"x", withValue(charA, "x", "65536")},
        {"y", withValue(charA, "y", "inf")},
        {"width", withValue(charA, "width", "nan")},
        {"width", withValue(charA, "width", "1e39")},  // past a float
        {"width", withValue(charA, "width", "-0.5")},
        {"height", withValue(charA, "height", "-inf")},
        {"xoffset", withValue(charA, "xoffset", "32768")},  // once wrapped to -32768
        {"yoffset", withValue(charA, "yoffset", "-32769")},
        {"xadvance", withValue(charA, "xadvance", "65541")},  // once wrapped to 5
        {"size", withValue(info, "size", "-1")},
        {"size", withValue(info, "size", "65536")},
        {"padding", withValue(info, "padding", "-1,0,0,0")},
        {"padding", withValue(info, "padding", "0,0,0,256")},
        {"lineHeight", withValue(common, "lineHeight", "-5")},
        {"lineHeight", withValue(common, "lineHeight", "0")},
        {"lineHeight", withValue(common, "lineHeight", "65536")},
        {"first", withValue(kerning, "first", "-1")},
        {"second", withValue(kerning, "second", "4294967296")},
        {"amount", withValue(kerning, "amount", "32768")},
        {"amount", withValue(kerning, "amount", "-99999999999999999999")},
        {"id", Binary().block(4, Binary::charRecord(0x110000, 0, 0, 1, 1, 0, 0, 1)).bytes},
        {"id", Binary().block(4, Binary::charRecord(0xFFFFFFFFu, 0, 0, 1, 1, 0, 0, 1)).bytes},
        {"first", Binary().block(5, binaryKerning).bytes},
        {"lineHeight", Binary().block(2, binaryCommon).bytes},
    };
    // The ranges the cases probe: id up to 1114111, x from 0 to 65535, xoffset and yoffset from
    // -32768 to 32767, size and line height up to 65535 (line height from 1), padding 0 to 255,
    // and finite, non-negative width.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        // The damage comes last, after lines that read well.
        const std::string bytes = c.bytes.starts_with("BMF") ? c.bytes : info + common + charA + kerning + c.bytes;
        RefPtr<Config> config;
        const std::string logged = logOf([&] { return fromText(bytes, "/fonts/hostile.fnt"); }, config);
        EXPECT_FALSE(config);
        // Exactly one newline: one log line per refused font. It names the file, and the field
        // follows ": ".
        EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 1) << logged;
        EXPECT_NE(logged.find("/fonts/hostile.fnt"), std::string::npos) << logged;
        EXPECT_NE(logged.find(std::string(": ") + c.field + " "), std::string::npos) << logged;
    }

    // The edges of each range are read.
    const std::string edges =
        withValue(withValue(info, "size", "0"), "padding", "255,0,0,255") + withValue(common, "lineHeight", "65535") +
        withValue(
            withValue(withValue(withValue(withValue(charA, "id", "1114111"), "width", "65535"), "xoffset", "-32768"),
                      "yoffset", "32767"),
            "x", "0") +
        withValue(withValue(withValue(kerning, "first", "0"), "second", "1114111"), "amount", "-32768");
    // Every field at the edge of its range, in one font: size 0 is read while line height 0 is
    // refused, and the lowest and highest code points both serve as kerning ids.
    RefPtr<Config> config;
    const std::string logged = logOf([&] { return fromText(edges); }, config);
    ASSERT_TRUE(config) << edges;
    EXPECT_EQ(logged, "");
    EXPECT_EQ(config->getFontSize(), 0);
    EXPECT_EQ(config->getPadding(), (BitmapFontPadding{255, 255, 0, 0}));
    EXPECT_EQ(config->getCommonHeight(), 65535);
    // x=0 is replaced; y=2, height 12 and xadvance 11 keep charA's values.
    EXPECT_EQ(config->getGlyphs().at(0x10FFFF), (BitmapFontGlyph{0x10FFFF, 0, 2, 65535, 12, -32768, 32767, 11}));
    EXPECT_EQ(config->getKerning().at(Config::kerningKey(0, 0x10FFFF)), -32768);
}

// A number is read whole or not at all: text that is no number, or a number followed by anything but
// the field's end, refuses the font with a line naming the field, as a number out of range does.
TEST(BMFontConfiguration, ANumberThatIsNotWholeRefusesTheFont) {
    const std::string info = "info face=\"T\" size=24 bold=0 padding=1,2,3,4 spacing=1,1\n";
    const std::string common = "common lineHeight=30 base=24 scaleW=64 scaleH=64 pages=1\n";
    const std::string charA = "char id=65 x=1 y=2 width=10 height=12 xoffset=-1 yoffset=3 xadvance=11 page=0 chnl=15\n";
    const std::string kerning = "kerning first=65 second=86 amount=-2\n";
    const std::string page = "page id=0 file=\"page.png\"\n";
    struct Case {
        const char* field;
        std::string line;
    };
    const Case cases[] = {
        {"id", withValue(charA, "id", "0x110000")},  // once glyph 0
        {"xadvance", withValue(charA, "xadvance", "1e5")},  // once 1
        {"xoffset", withValue(charA, "xoffset", "3.9e4")},  // once 3
        {"id", withValue(charA, "id", "65abc")},
        {"id", withValue(charA, "id", "+65")},
        {"id", withValue(charA, "id", "")},
        {"yoffset", withValue(charA, "yoffset", "3;")},
        {"x", withValue(charA, "x", "12px")},
        {"width", withValue(charA, "width", "10.5.5")},
        {"height", withValue(charA, "height", "0x10")},
        {"size", withValue(info, "size", "24pt")},
        {"padding", withValue(info, "padding", "1,2,3x,4")},
        {"padding", withValue(info, "padding", "1,2,3,4x")},
        {"padding", withValue(info, "padding", "1;2,3,4")},
        {"lineHeight", withValue(common, "lineHeight", "30.5")},
        {"first", withValue(kerning, "first", "65.0")},
        {"second", withValue(kerning, "second", "86-")},
        {"amount", withValue(kerning, "amount", "-2e1")},
        {"page id", withValue(page, "id", "0x")},
    };
    // Each faulty line is appended after four good ones, so a refusal comes from that line alone.
    // Integer fields reject hex, exponents, a leading plus, empty text and trailing characters.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        RefPtr<Config> config;
        const std::string logged =
            logOf([&] { return fromText(info + common + charA + kerning + c.line, "/fonts/hostile.fnt"); }, config);
        EXPECT_FALSE(config);
        EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 1) << logged;
        // The line names the file, then the field after ": ", so "page id" shows the page line's
        // own id.
        EXPECT_NE(logged.find("/fonts/hostile.fnt: " + std::string(c.field) + " "), std::string::npos) << logged;
    }

    // Whole numbers end at a space, a tab, a carriage return or the line's end; a float may have a
    // fraction and an exponent.
    const std::string whole =
        "info face=\"T\" size=24\tpadding=1,2,3,4\r\n"
        "char id=66 x=1.5 y=2e1 width=10 height=12 xoffset=-1 yoffset=3 xadvance=11\r\n"
        "char id=67 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=7\n";
    // The tab between size and padding, and the carriage returns before the newlines, end numbers
    // as spaces do.
    RefPtr<Config> config;
    const std::string logged = logOf([&] { return fromText(whole); }, config);
    ASSERT_TRUE(config);
    EXPECT_EQ(logged, "");
    EXPECT_EQ(config->getFontSize(), 24);
    EXPECT_EQ(config->getPadding(), (BitmapFontPadding{4, 1, 2, 3}));
    // x and y are floats: x=1.5 is kept as 1.5 and y=2e1 is read as 20.
    EXPECT_EQ(config->getGlyphs().at(66), (BitmapFontGlyph{66, 1.5f, 20, 10, 12, -1, 3, 11}));
    EXPECT_EQ(config->getGlyphs().at(67).xAdvance, 7);
}

// The page is a file of the font's own folder (or of one below it): a name that is absolute, that
// climbs out with "..", that holds a NUL or that is a link leading out refuses the font, in both
// forms, and nothing outside the folder is named for reading.
TEST(BMFontConfiguration, APageOutsideTheFontsFolderRefusesTheFont) {
    // dir holds fonts/, fonts/sub/ and outside/. The font file lives in fonts/, so fonts/ is its
    // folder, and outside/secret.png is what must never be named.
    const std::string dir = test::makeTempDir("bmfont-pages");
    ASSERT_EQ(::mkdir((dir + "/outside").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((dir + "/fonts").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((dir + "/fonts/sub").c_str(), 0755), 0);
    writeFile(dir + "/outside/secret.png", "secret");
    writeFile(dir + "/fonts/page.png", "page");
    writeFile(dir + "/fonts/sub/page.png", "page");
    // link.png and away point out of fonts/, while near.png stays within it through sub/.
    ASSERT_EQ(::symlink("../outside/secret.png", (dir + "/fonts/link.png").c_str()), 0);
    ASSERT_EQ(::symlink("../outside", (dir + "/fonts/away").c_str()), 0);
    ASSERT_EQ(::symlink("sub/page.png", (dir + "/fonts/near.png").c_str()), 0);
    // Links whose targets are not there yet: read later from the cache, they could be by then.
    ASSERT_EQ(::symlink("../outside/later.png", (dir + "/fonts/later.png").c_str()), 0);
    // absolute.png points out by an absolute target, and hop.png reaches outside through the link
    // later.png.
    ASSERT_EQ(::symlink((dir + "/outside/later.png").c_str(), (dir + "/fonts/absolute.png").c_str()), 0);
    ASSERT_EQ(::symlink("later.png", (dir + "/fonts/hop.png").c_str()), 0);
    ASSERT_EQ(::symlink("../outside/soon", (dir + "/fonts/soon").c_str()), 0);
    // circle.png and round.png point at each other, so following them never reaches a file.
    ASSERT_EQ(::symlink("round.png", (dir + "/fonts/circle.png").c_str()), 0);
    ASSERT_EQ(::symlink("circle.png", (dir + "/fonts/round.png").c_str()), 0);
    // inside-later.png points at a file in sub/ that is missing; it appears among the names kept.
    ASSERT_EQ(::symlink("sub/later.png", (dir + "/fonts/inside-later.png").c_str()), 0);
    const std::string font = dir + "/fonts/font.fnt";
    const std::string rest =
        "common lineHeight=30 base=24 scaleW=64 scaleH=64 pages=1\n"
        "char id=65 x=1 y=2 width=10 height=12 xoffset=-1 yoffset=3 xadvance=11\n";

    // The NUL name is given 34 bytes so the part after the NUL stays in the string. The name with
    // a newline tests that a forged line cannot reach the log: the checks below require exactly
    // one log line.
    const std::string hostile[] = {
        "../outside/secret.png",
        "../../../../../../../../etc/passwd",
        "/etc/passwd",
        dir + "/outside/secret.png",
        dir + "/fonts/page.png",  // absolute, even inside
        "sub/../../outside/secret.png",
        "./../outside/secret.png",
        "..",
        "",
        "link.png",
        "away/secret.png",
        "later.png",
        "absolute.png",
        "hop.png",
        "soon/secret.png",
        "circle.png",
        std::string("page.png\0/../../outside/secret.png", 34),
        "../x.png\nBitmap font: a forged line",
    };
    // Each form as it can carry the name: a text line ends at a newline, a binary name at a NUL.
    for (const std::string& name : hostile) {
        SCOPED_TRACE(name);
        std::vector<std::string> forms;
        // A text line cannot carry a newline and a binary name cannot carry a NUL, so each name is
        // tried in the forms able to hold it: the NUL name only as text, the newline name only as
        // binary.
        if (name.find('\n') == std::string::npos) forms.push_back("page id=0 file=\"" + name + "\"\n" + rest);
        if (name.find('\0') == std::string::npos)
            forms.push_back(Binary().block(3, name + '\0').block(4, Binary::charRecord(65, 0, 0, 1, 1, 0, 0, 1)).bytes);
        for (const std::string& bytes : forms) {
            writeFile(font, bytes);
            RefPtr<Config> config;
            // create reads the file from disk, so its folder is dir/fonts, and the log must name
            // the font and mention the page.
            const std::string logged = logOf([&] { return RefPtr<Config>(Config::create(font)); }, config);
            EXPECT_FALSE(config) << bytes;
            EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 1) << logged;
            EXPECT_NE(logged.find(font), std::string::npos) << logged;
            EXPECT_NE(logged.find("page"), std::string::npos) << logged;
        }
    }

    struct Kept {
        const char* name;
        std::string atlas;
    };
    // missing.png is accepted at load; only reading the texture later finds it absent.
    const Kept kept[] = {
        {"page.png", dir + "/fonts/page.png"},
        {"sub/page.png", dir + "/fonts/sub/page.png"},
        {"near.png", dir + "/fonts/near.png"},  // a link that stays inside
        {"missing.png", dir + "/fonts/missing.png"},  // not there: the texture cache refuses it later
        {"inside-later.png", dir + "/fonts/inside-later.png"},  // a link to what is not there yet, inside
    };
    for (const Kept& k : kept) {
        SCOPED_TRACE(k.name);
        writeFile(font, std::string("page id=0 file=\"") + k.name + "\"\n" + rest);
        RefPtr<Config> config(Config::create(font));
        ASSERT_TRUE(config);
        EXPECT_EQ(config->getAtlasName(), k.atlas);
        EXPECT_EQ(config->getGlyphs().size(), 1u);
        // The binary form holds just the page block and must give the same atlas name.
        writeFile(font, Binary().block(3, std::string(k.name) + '\0').bytes);
        config = RefPtr<Config>(Config::create(font));
        ASSERT_TRUE(config) << "binary";
        EXPECT_EQ(config->getAtlasName(), k.atlas);
    }
}

// What reading the page finds, read as the font's texture is: the page's bytes, or why it was not read.
std::string readPage(const Config& config) {
    // The page is opened against the configuration's page folder. After a failed read, status()
    // tells missing from outside from any other failure.
    const FileInsideFolder page(config.getAtlasName(), config.getPageFolder());
    std::string bytes;
    if (page.read(bytes)) return bytes;
    switch (page.status()) {
        case FileInsideFolder::Status::Missing:
            return "<missing>";
        case FileInsideFolder::Status::Outside:
            return "<outside>";
        default:
            return "<unreadable>";
    }
}

// The ASSERT ends only this helper on failure; the case goes on.
void link(const std::string& target, const std::string& path) {
    ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0) << path;
}

// The page is read later than the font, from the cached configuration, when links may lead
// elsewhere: the file the page's path opens then is read only when it lies in the font's folder,
// wherever the links and ".." on the way led. Pages that lie there, through links or not, read as
// before.
TEST(BMFontConfiguration, ThePageIsReadOnlyFromAFileTheKernelOpensInsideTheFontsFolder) {
    // A marker for cases where the font itself must be refused at load, as opposed to an outcome
    // of reading the page.
    const std::string refused = "<refused>";
    struct Case {
        const char* name;
        const char* page;
        // What the folders hold when the font is read (dir holds fonts/ and outside/), then what
        // changes before the page is.
        std::function<void(const std::string&)> before;
        std::function<void(const std::string&)> after;
        std::string read;  // the page's bytes, or how it is not read, or the font refused
    };
    const auto nothing = [](const std::string&) {};
    // Returns an after-step that writes a "secret" file into outside/ once the font has been read.
    const auto secretAppears = [](const std::string& file) {
        return [file](const std::string& dir) { writeFile(dir + "/outside/" + file, "secret"); };
    };
    const Case cases[] = {
        {"a link to dirlink/../later5.png, dirlink a link to a folder outside", "page5.png",
         [](const std::string& dir) {
             // With dirlink leading to outside/deep, the kernel follows dirlink before "..", so
             // page5.png leads to outside/later5.png. Read as text, "dirlink/../later5.png" would
             // seem to stay in fonts/, yet the font is refused at load although later5.png does
             // not exist yet.
             link("../outside/deep", dir + "/fonts/dirlink");
             link("dirlink/../later5.png", dir + "/fonts/page5.png");
         },
         secretAppears("later5.png"), refused},
        {"the same, dirlink made after the font is read", "page5.png",
         [](const std::string& dir) { link("dirlink/../later5.png", dir + "/fonts/page5.png"); },
         [](const std::string& dir) {
             // Made only after the load, dirlink sends the page link to outside/later5.png, so the
             // later read must report outside.
             link("../outside/deep", dir + "/fonts/dirlink");
             writeFile(dir + "/outside/later5.png", "secret");
         },
         "<outside>"},
        {"a folder of the font turned into a link outside", "swap/page.png",
         [](const std::string& dir) {
             ASSERT_EQ(::mkdir((dir + "/fonts/swap").c_str(), 0755), 0);
             writeFile(dir + "/fonts/swap/page.png", "page");
         },
         [](const std::string& dir) {
             // The real folder moves away and a link to outside/deep takes its name. The path
             // "swap/page.png", unchanged, now leads to a secret file.
             std::filesystem::rename(dir + "/fonts/swap", dir + "/outside/old");
             link("../outside/deep", dir + "/fonts/swap");
             writeFile(dir + "/outside/deep/page.png", "secret");
         },
         "<outside>"},
        {"the page turned into a link outside", "turn.png",
         [](const std::string& dir) { writeFile(dir + "/fonts/turn.png", "page"); },
         [](const std::string& dir) {
             // The page that was inside at load is replaced by a link outside, with a file there
             // for it to find.
             std::filesystem::remove(dir + "/fonts/turn.png");
             link("../outside/later.png", dir + "/fonts/turn.png");
             writeFile(dir + "/outside/later.png", "secret");
         },
         "<outside>"},
        {"a pipe in the page's place", "pipe.png",
         [](const std::string& dir) { ASSERT_EQ(::mkfifo((dir + "/fonts/pipe.png").c_str(), 0600), 0); }, nothing,
         "<outside>"},
        {"a missing page", "missing.png", nothing, nothing, "<missing>"},

        {"a page in the folder", "page.png", nothing, nothing, "page"},
        {"a page in a folder below", "sub/page.png", nothing, nothing, "sub"},
        {"a link to a page below", "near.png",
         [](const std::string& dir) { link("sub/page.png", dir + "/fonts/near.png"); }, nothing, "sub"},
        {"a page through a link to a folder below", "subs/page.png",
         [](const std::string& dir) { link("sub", dir + "/fonts/subs"); }, nothing, "sub"},
        {"a link whose text climbs out and back in", "back.png",
         [](const std::string& dir) { link("../fonts/sub/page.png", dir + "/fonts/back.png"); }, nothing, "sub"},
        {"a link to insidelink/../page.png, insidelink a link to a folder below", "hop.png",
         [](const std::string& dir) {
             // insidelink leads to sub, so "insidelink/../page.png" reaches fonts/page.png, whose
             // bytes are "page".
             link("sub", dir + "/fonts/insidelink");
             link("insidelink/../page.png", dir + "/fonts/hop.png");
         },
         nothing, "page"},
        {"an absolute link to a page in the folder", "absolute.png",
         [](const std::string& dir) { link(dir + "/fonts/page.png", dir + "/fonts/absolute.png"); }, nothing, "page"},
        {"a link to a page below that appears after the font is read", "soon.png",
         [](const std::string& dir) { link("sub/soon.png", dir + "/fonts/soon.png"); },
         [](const std::string& dir) { writeFile(dir + "/fonts/sub/soon.png", "soon"); }, "soon"},
    };
    // Only the text form gets a char line; the binary form is the page block alone.
    const std::string rest = "char id=65 x=1 y=2 width=10 height=12 xoffset=-1 yoffset=3 xadvance=11\n";
    for (const Case& c : cases) {
        for (const bool binary : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (binary ? " (binary)" : " (text)"));
            // Each case and form gets a fresh folder, so links and files of one run never reach
            // another.
            const std::string dir = test::makeTempDir("bmfont-page-read");
            for (const char* folder : {"/fonts", "/fonts/sub", "/outside", "/outside/deep"})
                ASSERT_EQ(::mkdir((dir + folder).c_str(), 0755), 0);
            // The bytes "page" and "sub" are what reads through each path are expected to return.
            writeFile(dir + "/fonts/page.png", "page");
            writeFile(dir + "/fonts/sub/page.png", "sub");
            c.before(dir);
            const std::string font = dir + "/fonts/font.fnt";
            writeFile(font,
                      binary ? Binary().block(3, std::string(c.page) + '\0').bytes
                             : std::string("page id=0 file=\"") + c.page + "\"\n" + rest);
            RefPtr<Config> config;
            const std::string logged = logOf([&] { return RefPtr<Config>(Config::create(font)); }, config);
            // These changes fall between creating the configuration and reading its page.
            c.after(dir);
            if (c.read == refused) {
                EXPECT_FALSE(config);
                EXPECT_NE(logged.find("the page \"" + std::string(c.page) + "\" is not inside"), std::string::npos)
                    << logged;
                // Had it been taken, the read would still find the page outside.
                if (config) {
                    EXPECT_EQ(readPage(*config), "<outside>");
                }
                continue;
            }
            ASSERT_TRUE(config) << logged;
            // The atlas name keeps the path as written, while the page folder is dir with its
            // links resolved, followed by "/fonts/".
            EXPECT_EQ(config->getAtlasName(), dir + "/fonts/" + c.page);
            EXPECT_EQ(config->getPageFolder(), std::filesystem::canonical(dir).string() + "/fonts/");
            EXPECT_EQ(readPage(*config), c.read);
        }
    }

    // The bytes come from the file that was checked, whatever its path leads to by the time they are read.
    const std::string dir = test::makeTempDir("bmfont-page-held");
    for (const char* folder : {"/fonts", "/outside"}) ASSERT_EQ(::mkdir((dir + folder).c_str(), 0755), 0);
    writeFile(dir + "/fonts/page.png", "page");
    writeFile(dir + "/outside/page.png", "secret");
    // The file is opened here, when the object is built, before its path is swapped for a link
    // outside.
    const FileInsideFolder page(dir + "/fonts/page.png", std::filesystem::canonical(dir).string() + "/fonts/");
    ASSERT_TRUE(page.isOpen());
    std::filesystem::remove(dir + "/fonts/page.png");
    link("../outside/page.png", dir + "/fonts/page.png");
    std::string bytes;
    // The read returns the opened file's bytes, "page", not those of the new link's target.
    ASSERT_TRUE(page.read(bytes));
    EXPECT_EQ(bytes, "page");
}

TEST(BMFontConfiguration, TheSameFileIsReadOnceUntilTheCacheIsCleared) {
    const std::string dir = test::makeTempDir("bmfont-cache");
    const std::string file = dir + "/cached.fnt";
    writeFile(file, "info face=\"c\" size=10 padding=0,0,0,0\n");
    // The cache keeps the pointer; the test holds no reference of its own here.
    Config* first = Config::loadCached(file);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getFontSize(), 10);

    // Changed on disk: the cache does not read it again.
    writeFile(file, "info face=\"c\" size=20 padding=0,0,0,0\n");
    // The rewrite to size=20 is not seen, and the same object comes back.
    EXPECT_EQ(Config::loadCached(file), first);
    EXPECT_EQ(first->getFontSize(), 10);

    // Emptying the autorelease pool first leaves only the cache's reference and the one about to
    // be taken in kept.
    AutoreleasePoolManager::getInstance()->getCurrentPool()->clear();
    RefPtr<Config> kept(first);
    Config::clearCache();
    // After clearCache, kept holds the last reference.
    EXPECT_EQ(kept->getReferenceCount(), 1u) << "the cache let go of its reference";
    // The cache is empty, so the file is read again and now gives size 20.
    Config* second = Config::loadCached(file);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getFontSize(), 20);
    // Clearing again keeps this entry from reaching later tests.
    Config::clearCache();
}

}  // namespace
}  // namespace dk
