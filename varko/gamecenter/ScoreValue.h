#pragma once
#include <cstdint>
#include <limits>

namespace varko::gamecenter {

// A score value for places that hold 32 bits: out-of-range values become the nearest end of the
// range instead of their low bits, so a huge score never turns small or negative.
constexpr std::int32_t clampScoreToInt32(std::int64_t value) {
    constexpr std::int64_t low = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t high = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value < low ? low : value > high ? high : value);
}

}  // namespace varko::gamecenter
