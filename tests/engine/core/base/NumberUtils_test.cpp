#include "engine/core/base/NumberUtils.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

TEST(TextToDouble, KeepsSevenDecimalsAndFollowsAtof) {
    struct Case {
        const char* text;
        double expected;
    };
    const Case cases[] = {
        {"3.14159265358979", 3.1415926},
        {"12", 12.0},
        {"  -2.5", -2.5},
        {"1.23456789e5", 1.2345678},  // the exponent lies beyond the seventh decimal and is cut
        {"1e3", 1000.0},
        {"abc", 0.0},
        {"", 0.0},
        {"7.5xyz", 7.5},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(dk::textToDouble(c.text), c.expected) << c.text;
    EXPECT_EQ(dk::textToDouble(nullptr), 0.0);
}

TEST(TextToDouble, LooksOnlyAtTheFirst255Characters) {
    // A dot late in a long text is past the work buffer: the number before it is read whole.
    std::string text = "42" + std::string(300, ' ');
    EXPECT_DOUBLE_EQ(dk::textToDouble(text.c_str()), 42.0);
    // A dot at index 250 has no room for seven decimals to be cut; the buffer end limits the text.
    std::string late = std::string(250, '0') + ".123456789";
    EXPECT_DOUBLE_EQ(dk::textToDouble(late.c_str()), 0.1234);
}

TEST(NextPowerOfTwo, Edges) {
    struct Case {
        int32_t in;
        uint32_t expected;
    };
    const Case cases[] = {
        {0, 0u},
        {1, 1u},
        {2, 2u},
        {3, 4u},
        {4, 4u},
        {5, 8u},
        {1025, 2048u},
        {1 << 30, 1u << 30},
        {(1 << 30) + 1, 0x80000000u},
        {INT_MAX, 0x80000000u},
        {-5, 0u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(static_cast<uint32_t>(dk::nextPowerOfTwo(c.in)), c.expected) << c.in;
    }
    EXPECT_LT(dk::nextPowerOfTwo(1073741825), 0);
}

}  // namespace
