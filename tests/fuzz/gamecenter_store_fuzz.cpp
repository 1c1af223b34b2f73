// Arbitrary text as the game service's stored leaderboards and achievements: whatever is read keeps
// the stores' rules (one best entry per player in rank order, at most 100 a board, day and week bests
// below the all-time one; percents within 0..100; finite dates) and writes back to text that reads the same.
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>

#include "varko/gamecenter/linux/AchievementStore.h"
#include "varko/gamecenter/linux/ScoreStore.h"

namespace {

using namespace varko::gamecenter;

void checkBoards(const ScoreBoards& boards) {
    for (const auto& [id, board] : boards) {
        if (board.size() > kMaxScoresPerLeaderboard) std::abort();
        std::set<std::string> players;
        for (std::size_t i = 0; i < board.size(); ++i) {
            const StoredScore& score = board[i];
            if (score.playerID.empty() || !std::isfinite(score.date)) std::abort();
            if (!players.insert(score.playerID).second) std::abort();
            if (i > 0 && !ranksBefore(board[i - 1], score)) std::abort();
            // A day or week best is held only when it differs from, and does not beat, the all-time one.
            for (const auto& scoped : {score.dayBest, score.weekBest}) {
                if (!scoped) continue;
                if (!std::isfinite(scoped->date) || scoped->value > score.value) std::abort();
                if (*scoped == ScoreRecord{score.value, score.date}) std::abort();
                if (scoped->value == score.value && scoped->date < score.date) std::abort();
            }
        }
    }
}

void checkAchievements(const AchievementTable& table) {
    for (const auto& [id, achievement] : table) {
        if (id.empty() || !std::isfinite(achievement.date)) std::abort();
        if (!(achievement.percent >= 0.0 && achievement.percent <= 100.0)) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    ScoreBoards boards = parseScoreBoards(text);
    checkBoards(boards);
    if (parseScoreBoards(scoreBoardsToJson(boards)) != boards) std::abort();
    // A report on what was read keeps the rules too.
    if (!boards.empty()) {
        auto& board = boards.begin()->second;
        const std::string player = board.empty() ? std::string("me") : board.back().playerID;
        recordScore(board, player, "Me", board.empty() ? 1 : board.front().value, 1.0);
        checkBoards(boards);
        // A lower report a week later starts that player's day and week afresh.
        recordScore(board, player, "Me", 0, 1.0 + 8 * 86400.0);
        checkBoards(boards);
        if (parseScoreBoards(scoreBoardsToJson(boards)) != boards) std::abort();
    }

    AchievementTable table = parseAchievementTable(text);
    checkAchievements(table);
    if (parseAchievementTable(achievementTableToJson(table)) != table) std::abort();
    return 0;
}
