#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace varko::gamecenter {

// What a score query asks for; a plain value. Whoever builds a query sets timeScope and
// playerScope; they start at -1, a value that leaves the service's defaults, so an unset scope is
// never an indeterminate one.
struct LeaderboardQuery {
    // The scopes a service knows; the fields below hold any number.
    enum TimeScope : std::int32_t { today = 0, thisWeek = 1, allTime = 2 };
    enum PlayerScope : std::int32_t { allPlayers = 0, friendsOnly = 1 };

    std::string leaderboardID;  // empty: the default leaderboard
    std::vector<std::string> playerIDs;  // not empty: only these players' scores
    std::int32_t timeScope = -1;  // a TimeScope; anything else: the default
    std::int32_t playerScope = -1;  // friendsOnly; anything else: all players
    std::int32_t rangeLocation = 0;  // first rank asked for
    std::int32_t rangeLength = 0;  // 0: the default range, rangeLocation ignored
};

}  // namespace varko::gamecenter
