#include "engine/core/base/Time.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

// The helper counts wall-clock milliseconds since the epoch, not seconds or microseconds.
TEST(Time, CountsWallClockMilliseconds) {
    const auto before =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    const int64_t now = dk::getTimeInMilliseconds();
    const auto after =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    EXPECT_GE(now, before - 1);
    EXPECT_LE(now, after + 1);
}

}  // namespace
