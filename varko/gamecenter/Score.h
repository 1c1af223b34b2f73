#pragma once
#include <cstdint>
#include <string>

namespace varko::gamecenter {

// One leaderboard score; a plain value. A reported score uses only value and leaderboardIdentifier.
struct Score {
    std::int64_t value = 0;
    std::string formattedValue;
    std::string leaderboardIdentifier;  // empty: the default leaderboard
    double date = 0.0;  // seconds since 1970; 0 when unknown
    std::string playerID;
    std::int64_t rank = 0;
};

}  // namespace varko::gamecenter
