#pragma once
// The leaderboards of this machine, kept as JSON text in the settings store ("gc_scores"): one
// object whose members are leaderboard ids, each an array of every player's best score, e.g.
// {"grp.xj_classic_ldb":[{"playerID":"3f…","alias":"Ann","value":900,"date":1718000000.5}]}.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace varko::gamecenter {

// One player's best score in one leaderboard, with the date it was first reached.
struct StoredScore {
    std::string playerID;
    std::string alias;
    std::int64_t value = 0;
    double date = 0.0;  // seconds since 1970

    bool operator==(const StoredScore&) const = default;
};

// Leaderboard id (empty for the default leaderboard) to its entries in rank order, one per
// player, at most kMaxScoresPerLeaderboard.
using ScoreBoards = std::map<std::string, std::vector<StoredScore>>;

inline constexpr std::size_t kMaxScoresPerLeaderboard = 100;

// Rank order: the higher value first, then the earlier date, then the player id.
bool ranksBefore(const StoredScore& a, const StoredScore& b);

// Records a player's report in a board in rank order: a first score is added, a higher value
// replaces the best one with its date, anything else keeps the best; the alias is always updated.
// The board is then cut to its best kMaxScoresPerLeaderboard entries.
void recordScore(std::vector<StoredScore>& board, const std::string& playerID, const std::string& alias,
                 std::int64_t value, double date);

// Reads the stored text. Text that is not a JSON object reads as no leaderboards; members that are
// not arrays and entries without a non-empty "playerID" string, an integer "value" of 64 bits or a
// finite "date" number are skipped ("alias" is optional). Entries of one player are merged into the
// best, and each board is put in rank order and cut.
ScoreBoards parseScoreBoards(const std::string& text);
// Compact JSON text of the boards, entries in the order held.
std::string scoreBoardsToJson(const ScoreBoards& boards);

}  // namespace varko::gamecenter
