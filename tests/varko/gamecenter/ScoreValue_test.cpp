// Scores narrowed to 32 bits keep their side of the range instead of wrapping.
#include "varko/gamecenter/ScoreValue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

// clampScoreToInt32 saturates instead of keeping the low 32 bits. Both ends are checked exactly,
// one step past each end, values whose low bits would read negative or zero, and the 64-bit
// extremes.
TEST(VarkoGameCenterScoreValue, OutOfRangeScoresClampToTheNearestEnd) {
    // The limits are held as int64 so that kMax32 + 1 and kMin32 - 1 are computed without
    // overflow.
    constexpr std::int64_t kMax32 = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t kMin32 = std::numeric_limits<std::int32_t>::min();
    const struct {
        std::int64_t value;
        std::int32_t expected;
    } cases[] = {
        {0, 0},
        {1150, 1150},
        {-7, -7},
        {kMax32, std::numeric_limits<std::int32_t>::max()},
        {kMin32, std::numeric_limits<std::int32_t>::min()},
        // Its low 32 bits would read -1294967296.
        {3000000000LL, std::numeric_limits<std::int32_t>::max()},
        // Its low 32 bits would read 0.
        {1LL << 32, std::numeric_limits<std::int32_t>::max()},
        {kMax32 + 1, std::numeric_limits<std::int32_t>::max()},
        {kMin32 - 1, std::numeric_limits<std::int32_t>::min()},
        {std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int32_t>::max()},
        {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int32_t>::min()},
    };
    for (const auto& c : cases) {
        // Streaming the input names the failing case in the message.
        EXPECT_EQ(varko::gamecenter::clampScoreToInt32(c.value), c.expected) << c.value;
    }
}

}  // namespace
