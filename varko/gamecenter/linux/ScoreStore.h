#pragma once
// The leaderboards of this machine, kept as JSON text in the settings store ("gc_scores"): one
// object whose members are leaderboard ids, each an array of every player's best score, e.g.
// {"grp.xj_classic_ldb":[{"playerID":"3f…","alias":"Ann","value":900,"date":1718000000.5,
// "day":{"value":700,"date":1718100000.0}}]}. "day" and "week" hold the best of the latest day and
// week the player reported in; each is left out while it is the all-time best itself, so stores
// written before they existed read as they were meant.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace varko::gamecenter {

// A value and the date it was first reached (seconds since 1970).
struct ScoreRecord {
    std::int64_t value = 0;
    double date = 0.0;

    bool operator==(const ScoreRecord&) const = default;
};

// One player's best score in one leaderboard, with the date it was first reached, and the best of
// the latest local day and week that player reported in (absent: the all-time best is that one).
struct StoredScore {
    std::string playerID;
    std::string alias;
    std::int64_t value = 0;
    double date = 0.0;  // seconds since 1970
    std::optional<ScoreRecord> dayBest = std::nullopt;
    std::optional<ScoreRecord> weekBest = std::nullopt;

    bool operator==(const StoredScore&) const = default;
};

// The periods a board can be read over.
enum class ScoreScope { day, week, allTime };

// Leaderboard id (empty for the default leaderboard) to its entries in rank order, one per
// player, at most kMaxScoresPerLeaderboard.
using ScoreBoards = std::map<std::string, std::vector<StoredScore>>;

inline constexpr std::size_t kMaxScoresPerLeaderboard = 100;

// Rank order: the higher value first, then the earlier date, then the player id.
bool ranksBefore(const StoredScore& a, const StoredScore& b);

// The entry's best in a scope: for day and week, the best of the latest such period it reported in.
ScoreRecord bestIn(const StoredScore& score, ScoreScope scope);

// Records a player's report in a board in rank order: a first score is added, a higher value
// replaces the best one with its date, anything else keeps the best; the best of the report's local
// day and week are kept the same way, a report in a later day or week starting them afresh; the
// alias is always updated. The board is then cut to kMaxScoresPerLeaderboard entries, the reporting
// player's entry kept in place of the last other one when it ranks below the cut.
void recordScore(std::vector<StoredScore>& board, const std::string& playerID, const std::string& alias,
                 std::int64_t value, double date);

// Reads the stored text. Text that is not a JSON object reads as no leaderboards; members that are
// not arrays and entries without a non-empty "playerID" string, an integer "value" of 64 bits or a
// finite "date" number are skipped ("alias" is optional). A "day" or "week" that is not such a
// value and date, or that ranks above the all-time best, is left out. Entries of one player are
// merged into the best (the latest day and week best), and each board is put in rank order and cut.
ScoreBoards parseScoreBoards(const std::string& text);
// Compact JSON text of the boards, entries in the order held.
std::string scoreBoardsToJson(const ScoreBoards& boards);

}  // namespace varko::gamecenter
