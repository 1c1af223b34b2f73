/*
 * Tests the text readers that turn brace-wrapped, comma-separated numbers into a Vec2, Size or
 * Rect, and checks that any text off the expected shape reads as all zeros. Each pair case goes
 * through both vec2FromString and sizeFromString, so the two readers must agree on every input.
 * The rectangle cases nest two such pairs inside one more pair of braces. A separate test pins how
 * many decimals a number keeps and that the rest are cut off rather than rounded.
 */
#include "engine/core/math/GeometryText.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// One input text and the two numbers expected from it; x and y also stand for width and height
// when the text is read as a Size.
struct PairCase {
    const char* text;
    float x;
    float y;
};

// gtest uses this overload to print a parameter in failure messages, so a failing case is shown by
// its text alone.
void PrintTo(const PairCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class PairForm : public ::testing::TestWithParam<PairCase> {};

TEST_P(PairForm, ReadsAsPointAndSize) {
    const PairCase& c = GetParam();
    // The same text is read twice, as a point and as a size, and both results are checked against
    // the one pair of numbers.
    const dk::Vec2 v = dk::vec2FromString(c.text);
    EXPECT_FLOAT_EQ(v.x, c.x) << c.text;
    EXPECT_FLOAT_EQ(v.y, c.y) << c.text;
    const dk::Size s = dk::sizeFromString(c.text);
    EXPECT_FLOAT_EQ(s.width, c.x) << c.text;
    EXPECT_FLOAT_EQ(s.height, c.y) << c.text;
}

// Only one outer pair of braces holding two comma-separated fields gives numbers; any other count
// of fields, an empty field, missing or doubled braces, or empty text gives (0,0). "{12,7abc}"
// shows that characters after a number are ignored, and "{a,b}" shows that a field that is not a
// number reads as zero.
INSTANTIATE_TEST_SUITE_P(Cases, PairForm,
                         ::testing::Values(PairCase{"{3.5,-2}", 3.5f, -2.0f},
                                           PairCase{"{ 1 , 2 }", 1.0f, 2.0f},  // the number reader skips leading blanks
                                           PairCase{"{0.123456789,1}", 0.1234567f, 1.0f},  // seven decimals kept
                                           PairCase{"{a,b}", 0.0f, 0.0f},  // well formed, but not numbers
                                           PairCase{"{12,7abc}", 12.0f, 7.0f}, PairCase{"{1,2,3}", 0.0f, 0.0f},
                                           PairCase{"{1}", 0.0f, 0.0f}, PairCase{"{,2}", 0.0f, 0.0f},
                                           PairCase{"{1,}", 0.0f, 0.0f}, PairCase{"{}", 0.0f, 0.0f},
                                           PairCase{"1,2", 0.0f, 0.0f}, PairCase{"}1,2{", 0.0f, 0.0f},
                                           PairCase{"{{1,2}}", 0.0f, 0.0f}, PairCase{"", 0.0f, 0.0f},
                                           PairCase{"{1,2", 0.0f, 0.0f}));

// EXPECT_EQ compares bit for bit, with none of the tolerance that EXPECT_FLOAT_EQ allows.
TEST(PairForm, SevenDecimalsAreKeptExactly) {
    // 0.1234567 and 0.12345678 differ in float; the eighth decimal must be dropped, not rounded.
    EXPECT_EQ(dk::vec2FromString("{0.123456789,1}").x, 0.1234567f);
    // Rounded to seven decimals this would give 1.0; cut off, it gives 0.9999999, so this case
    // tells the two apart.
    EXPECT_EQ(dk::vec2FromString("{0.99999999,1}").x, 0.9999999f);
}

// A rectangle text and the Rect it must produce; Rect::ZERO is expected for every malformed text.
struct RectCase {
    const char* text;
    dk::Rect expected;
};

void PrintTo(const RectCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class RectForm : public ::testing::TestWithParam<RectCase> {};

// Each of the four fields is compared on its own so a failure names the field that is wrong.
TEST_P(RectForm, Reads) {
    const RectCase& c = GetParam();
    const dk::Rect r = dk::rectFromString(c.text);
    EXPECT_FLOAT_EQ(r.origin.x, c.expected.origin.x) << c.text;
    EXPECT_FLOAT_EQ(r.origin.y, c.expected.origin.y) << c.text;
    EXPECT_FLOAT_EQ(r.size.width, c.expected.size.width) << c.text;
    EXPECT_FLOAT_EQ(r.size.height, c.expected.size.height) << c.text;
}

// The accepted shape is {{x,y},{w,h}}, with blanks allowed around braces and commas; a short or
// long inner pair, a missing comma between the pairs, a missing outer brace, scrambled braces or
// empty text all give Rect::ZERO.
INSTANTIATE_TEST_SUITE_P(Cases, RectForm,
                         ::testing::Values(RectCase{"{{0,0},{10,20}}", dk::Rect(0, 0, 10, 20)},
                                           RectCase{"{{-1.5,2},{3,4.25}}", dk::Rect(-1.5f, 2, 3, 4.25f)},
                                           RectCase{"{ {1, 2} , {3, 4} }", dk::Rect(1, 2, 3, 4)},
                                           RectCase{"{{0,0},{10}}", dk::Rect::ZERO},
                                           RectCase{"{{0,0}{10,20}}", dk::Rect::ZERO},
                                           RectCase{"{{0,0},{10,20}", dk::Rect::ZERO},  // only two closing braces
                                           RectCase{"{{1,2,3},{4,5}}", dk::Rect::ZERO},
                                           RectCase{"{1,2},{3,4}}", dk::Rect::ZERO}, RectCase{"}}}{", dk::Rect::ZERO},
                                           RectCase{"", dk::Rect::ZERO}));

}  // namespace
