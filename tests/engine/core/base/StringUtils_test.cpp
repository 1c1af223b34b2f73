/*
 * Checks the UTF-8 decoding, character-class and formatting helpers in StringUtils. utf8ToUtf32 is
 * driven by a table of named byte strings and must either decode fully or leave its output alone.
 * convertUtf8ToUtf32 is checked for where it leaves its source and target cursors on each kind of
 * stop. The class tests probe isLegalUtf8Sequence, isUnicodeSpace and isCJKUnicode at the edges of
 * their ranges, and format is checked against printf output and its length cap.
 */
#include "engine/core/base/StringUtils.h"

#include <gtest/gtest.h>

#include <string>

using dk::StringUtils::ConversionResult;

namespace {

// One row of the strict table: ok says whether decoding succeeds, and expected is compared only
// when it does.
struct Utf8Case {
    const char* name;
    std::string bytes;
    bool ok;
    std::u32string expected;
};

// Lets gtest print a failing row by its name instead of dumping the struct's bytes.
void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.name; }

class StrictUtf8 : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(StrictUtf8, ConvertsOrLeavesOutputUntouched) {
    const Utf8Case& c = GetParam();
    // Seeding the output with text shows whether a failed conversion wrote anything.
    std::u32string out = U"previous";
    EXPECT_EQ(dk::StringUtils::utf8ToUtf32(c.bytes, out), c.ok);
    if (c.ok) {
        EXPECT_EQ(out, c.expected);
    } else {
        EXPECT_EQ(out, U"previous");
    }
}

// The last argument names each generated test after its row, so failures are reported under the
// row's name rather than its index.
INSTANTIATE_TEST_SUITE_P(
    Table, StrictUtf8,
    ::testing::Values(
        Utf8Case{"Empty", "", true, U""}, Utf8Case{"Ascii", "abc", true, U"abc"},
        Utf8Case{"TwoByte", "a\xC3\xA9", true, U"a\u00E9"}, Utf8Case{"ThreeByte", "\xE2\x82\xAC", true, U"\u20AC"},
        Utf8Case{"FourByte", "\xF0\x9F\x8F\x80", true, U"\U0001F3C0"},
        Utf8Case{"LargestCodePoint", "\xF4\x8F\xBF\xBF", true, U"\U0010FFFF"},
        Utf8Case{"LastBeforeSurrogates", "\xED\x9F\xBF", true, U"\uD7FF"},
        Utf8Case{"OverlongTwoByte", std::string("\xC0\x80", 2), false, U""},
        Utf8Case{"OverlongC1", "\xC1\xBF", false, U""}, Utf8Case{"OverlongThreeByte", "\xE0\x80\xAF", false, U""},
        Utf8Case{"OverlongFourByte", "\xF0\x80\x80\xAF", false, U""}, Utf8Case{"Surrogate", "\xED\xA0\x80", false, U""},
        Utf8Case{"AboveUnicode", "\xF4\x90\x80\x80", false, U""}, Utf8Case{"LeadF5", "\xF5\x80\x80\x80", false, U""},
        Utf8Case{"FiveByteForm", "\xF8\x88\x80\x80\x80", false, U""},
        Utf8Case{"SixByteForm", "\xFC\x84\x80\x80\x80\x80", false, U""},
        Utf8Case{"LoneContinuation", "\x80", false, U""}, Utf8Case{"BadContinuation", "\xC3\x41", false, U""},
        Utf8Case{"CutShort", "\xE2\x82", false, U""}, Utf8Case{"CutShortAfterGoodText", "ab\xF0\x9F", false, U""}),
    [](const ::testing::TestParamInfo<Utf8Case>& info) { return std::string(info.param.name); });

TEST(Utf8Conversion, CursorsStopAtTheFailingLeadByte) {
    const uint8_t bytes[] = {'a', 0xE2, 0x82};
    char32_t out[4] = {};
    const uint8_t* src = bytes;
    char32_t* dst = out;
    // The cursors move only past whole sequences. 'a' is written, but the three-byte lead that
    // follows has just one continuation before the end, so both cursors stop right after 'a'.
    EXPECT_EQ(dk::StringUtils::convertUtf8ToUtf32(&src, bytes + 3, &dst, out + 4, dk::StringUtils::STRICT_CONVERSION),
              ConversionResult::SOURCE_EXHAUSTED);
    EXPECT_EQ(src, bytes + 1);
    EXPECT_EQ(dst, out + 1);
    EXPECT_EQ(out[0], U'a');
}

TEST(Utf8Conversion, FullTargetRewindsToTheLeadByte) {
    const uint8_t bytes[] = {'a', 0xC3, 0xA9};
    char32_t out[1] = {};
    const uint8_t* src = bytes;
    char32_t* dst = out;
    // The target holds one character, and 'a' takes it. The two-byte sequence that follows has no
    // room, so the source cursor is left on its lead byte for a later call.
    EXPECT_EQ(dk::StringUtils::convertUtf8ToUtf32(&src, bytes + 3, &dst, out + 1, dk::StringUtils::STRICT_CONVERSION),
              ConversionResult::TARGET_EXHAUSTED);
    EXPECT_EQ(src, bytes + 1);
    EXPECT_EQ(dst, out + 1);
}

// An encoded surrogate already fails the well-formedness table, so lenient mode rejects it as well.
TEST(Utf8Conversion, EncodedSurrogateIsIllegalInBothModes) {
    const uint8_t bytes[] = {'y', 0xED, 0xA0, 0x80, 'z'};
    for (int flags : {dk::StringUtils::STRICT_CONVERSION, dk::StringUtils::LENIENT_CONVERSION}) {
        char32_t out[5] = {};
        const uint8_t* src = bytes;
        char32_t* dst = out;
        // The error leaves src on the lead byte and dst just after 'y', so neither the surrogate
        // nor 'z' is written.
        EXPECT_EQ(dk::StringUtils::convertUtf8ToUtf32(&src, bytes + 5, &dst, out + 5, flags),
                  ConversionResult::SOURCE_ILLEGAL);
        EXPECT_EQ(src, bytes + 1);
        EXPECT_EQ(dst, out + 1);
    }
}

TEST(Utf8Conversion, IllegalSequenceStopsBeforeWritingIt) {
    const uint8_t bytes[] = {'x', 0xC0, 0x80};
    char32_t out[4] = {};
    const uint8_t* src = bytes;
    char32_t* dst = out;
    EXPECT_EQ(dk::StringUtils::convertUtf8ToUtf32(&src, bytes + 3, &dst, out + 4, dk::StringUtils::LENIENT_CONVERSION),
              ConversionResult::SOURCE_ILLEGAL);
    EXPECT_EQ(src, bytes + 1);
    EXPECT_EQ(dst, out + 1);
}

TEST(Utf8Conversion, LegalSequenceBoundaries) {
    struct Case {
        std::string bytes;
        bool legal;
    };
    const Case cases[] = {
        {"\x7F", true},
        {"\xC2\x80", true},
        {"\xDF\xBF", true},
        {"\xE0\xA0\x80", true},
        {"\xE0\x9F\xBF", false},
        {"\xED\x9F\xBF", true},
        {"\xED\xA0\x80", false},
        {"\xF0\x90\x80\x80", true},
        {"\xF0\x8F\xBF\xBF", false},
        {"\xF4\x8F\xBF\xBF", true},
        {"\xF4\x90\x80\x80", false},
        {"\xE1\x80\xC0", false},
    };
    for (const Case& c : cases) {
        // Each string is checked as one sequence of exactly its own length. The rows pair values
        // just inside and just outside the limits that the strict table also names, and the last
        // row ends in a bad continuation byte.
        EXPECT_EQ(dk::StringUtils::isLegalUtf8Sequence(reinterpret_cast<const uint8_t*>(c.bytes.data()),
                                                       static_cast<int>(c.bytes.size())),
                  c.legal)
            << ::testing::PrintToString(c.bytes);
    }
}

TEST(UnicodeClasses, SpaceSetIsExact) {
    const char32_t spaces[] = {0x09,   0x0A,   0x0D,   0x20,   0x85,   0xA0,   0x1680,
                               0x2000, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
    const char32_t others[] = {0x08, 0x0E, 0x1F, 0x21, 0x84, 0x86, 0x1681, 0x200B, 0x2027, 0x202A, 0x205E, 0x3001};
    // The lists pin the set exactly: every member is listed, plus neighbours one step outside each
    // run, such as 0x1F, 0x21 and 0x200B.
    for (char32_t c : spaces) EXPECT_TRUE(dk::StringUtils::isUnicodeSpace(c)) << std::hex << static_cast<int>(c);
    for (char32_t c : others) EXPECT_FALSE(dk::StringUtils::isUnicodeSpace(c)) << std::hex << static_cast<int>(c);
}

TEST(UnicodeClasses, CjkRangeEdges) {
    struct Range {
        char32_t first, last;
    };
    // Both ends of every range must count as CJK, and every value in the outside list except 'A'
    // sits one step beyond one of these ends.
    const Range ranges[] = {{0x31C0, 0x4DFF}, {0xFE30, 0xFE4F}, {0xF900, 0xFAFF}, {0xAC00, 0xD7AF},  {0x3100, 0x31BF},
                            {0x2FF0, 0x30FF}, {0x4E00, 0x9FBF}, {0x2E80, 0x2FDF}, {0x1F004, 0x1F682}};
    for (const Range& r : ranges) {
        EXPECT_TRUE(dk::StringUtils::isCJKUnicode(r.first)) << std::hex << static_cast<int>(r.first);
        EXPECT_TRUE(dk::StringUtils::isCJKUnicode(r.last)) << std::hex << static_cast<int>(r.last);
    }
    const char32_t outside[] = {0x2E7F, 0x2FE0, 0x9FC0, 0xABFF,  0xD7B0,  0xF8FF,
                                0xFB00, 0xFE2F, 0xFE50, 0x1F003, 0x1F683, U'A'};
    for (char32_t c : outside) EXPECT_FALSE(dk::StringUtils::isCJKUnicode(c)) << std::hex << static_cast<int>(c);
    // 0x3000 lies inside the range that starts at 0x2FF0, so it counts as CJK although it is also
    // in the space set.
    EXPECT_TRUE(dk::StringUtils::isCJKUnicode(0x3000));
}

TEST(Format, FormatsLikePrintf) {
    EXPECT_EQ(dk::StringUtils::format("%d-%s-%.2f", 42, "x", 1.5), "42-x-1.50");
    EXPECT_EQ(dk::StringUtils::format("%s", ""), "");
}

TEST(Format, KeepsAtMost102399Characters) {
    const std::string longText(150000, 'q');
    // A 150000-character argument comes back cut to its first 102399 characters, rather than
    // failing or coming back empty.
    const std::string out = dk::StringUtils::format("%s", longText.c_str());
    EXPECT_EQ(out.size(), 102399u);
    EXPECT_EQ(out, longText.substr(0, 102399));
}

}  // namespace
