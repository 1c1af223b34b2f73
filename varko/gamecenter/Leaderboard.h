#pragma once
#include <string>
#include <vector>

#include "varko/gamecenter/LeaderboardQuery.h"
#include "varko/gamecenter/Score.h"

namespace varko::gamecenter {

// A score query together with its answer; a plain value.
struct Leaderboard {
    LeaderboardQuery query;
    std::vector<Score> scores;
    Score localPlayerScore;  // all zeros and empty strings while the player has no score
    std::string title;
};

}  // namespace varko::gamecenter
