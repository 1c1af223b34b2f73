// The liked-button scan on small made-up pictures: stretches of the button's blue counted in memory
// order, short ones dropped, one still open at the end not counted.
#include "varko/share/LikedButtonScan.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

using varko::LikedButtonScan;

// A picture described as a row-major list of runs: `blue` pixels of the button's colour, then `gap`
// grey ones; `width` only decides where rows break, which the scan must not care about.
struct Run {
    std::size_t blue;
    std::size_t gap;
};

std::vector<unsigned char> picture(const std::vector<Run>& runs, unsigned char r = 45, unsigned char g = 64,
                                   unsigned char b = 119) {
    std::vector<unsigned char> rgba;
    for (const Run& run : runs) {
        for (std::size_t i = 0; i < run.blue; ++i) rgba.insert(rgba.end(), {r, g, b, 255});
        for (std::size_t i = 0; i < run.gap; ++i) rgba.insert(rgba.end(), {200, 200, 200, 255});
    }
    return rgba;
}

bool liked(const std::vector<unsigned char>& rgba) { return LikedButtonScan::looksLiked(rgba.data(), rgba.size() / 4); }

struct ScanCase {
    std::string name;
    std::vector<Run> runs;
    bool liked;
};

TEST(LikedButtonScan, CountsLongStretchesInMemoryOrder) {
    const ScanCase cases[] = {
        {"three runs of 41", {{41, 5}, {41, 5}, {41, 1}}, true},
        {"three runs of 40", {{40, 5}, {40, 5}, {40, 1}}, false},
        {"two runs of 41, one of 40", {{41, 5}, {40, 5}, {41, 1}}, false},
        {"short runs between long ones do not count", {{41, 1}, {12, 1}, {41, 1}, {40, 1}, {90, 1}}, true},
        {"third run still open at the end", {{41, 5}, {41, 5}, {41, 0}}, false},
        {"third run ends on the last pixel's neighbour", {{41, 5}, {41, 5}, {60, 1}}, true},
        {"no blue at all", {{0, 300}}, false},
        {"empty picture", {}, false},
    };
    for (const ScanCase& c : cases) EXPECT_EQ(liked(picture(c.runs)), c.liked) << c.name;
}

TEST(LikedButtonScan, ARunAcrossARowBoundaryCountsAsOne) {
    // Rows of 30 pixels: each stretch of 41 starts 10 pixels before a row's end and runs into the
    // next row; split by rows none would reach 41.
    const std::size_t width = 30;
    std::vector<unsigned char> rgba = picture({{0, 20}, {41, 19}, {41, 19}, {41, 1}});
    const std::size_t pixels = rgba.size() / 4;
    rgba.resize((pixels + (width - pixels % width) % width) * 4, 200);  // whole rows
    EXPECT_TRUE(liked(rgba));
}

TEST(LikedButtonScan, MatchesOnlyTheButtonsColourRange) {
    struct Colour {
        unsigned char r, g, b;
        bool matches;
    };
    const Colour colours[] = {
        {44, 63, 117, true},  {47, 66, 121, true},  {45, 64, 119, true},  {43, 64, 119, false}, {48, 64, 119, false},
        {45, 62, 119, false}, {45, 67, 119, false}, {45, 64, 116, false}, {45, 64, 122, false},
    };
    for (const Colour& c : colours) {
        const unsigned char pixel[4] = {c.r, c.g, c.b, 255};
        EXPECT_EQ(LikedButtonScan::isButtonBlue(pixel), c.matches) << int(c.r) << "," << int(c.g) << "," << int(c.b);
        EXPECT_EQ(liked(picture({{41, 1}, {41, 1}, {41, 1}}, c.r, c.g, c.b)), c.matches);
    }
}

}  // namespace
