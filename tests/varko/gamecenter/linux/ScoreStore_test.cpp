// The stored leaderboards: best scores per player, rank order, the 100-entry cut, and stored text
// that is damaged or hostile.
#include "varko/gamecenter/linux/ScoreStore.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/ScopedEnv.h"
#include "tests/support/TestFiles.h"

namespace varko::gamecenter {

// Readable failures.
void PrintTo(const StoredScore& s, std::ostream* out) {
    *out << s.playerID << "/" << s.alias << " " << s.value << "@" << s.date;
    if (s.dayBest) *out << " day " << s.dayBest->value << "@" << s.dayBest->date;
    if (s.weekBest) *out << " week " << s.weekBest->value << "@" << s.weekBest->date;
}

}  // namespace varko::gamecenter

namespace {

using namespace varko::gamecenter;

std::vector<std::string> order(const std::vector<StoredScore>& board) {
    std::vector<std::string> ids;
    for (const auto& s : board) ids.push_back(s.playerID + ":" + std::to_string(s.value));
    return ids;
}

TEST(VarkoGameCenterScoreStore, ReportsKeepEachPlayersBestWithItsDate) {
    std::vector<StoredScore> board;
    recordScore(board, "a", "Ann", 500, 10.0);
    recordScore(board, "a", "Ann", 900, 20.0);
    recordScore(board, "a", "Annie", 700, 30.0);
    recordScore(board, "a", "Annie", 900, 40.0);  // a tie is no improvement
    ASSERT_EQ(board.size(), 1u);
    EXPECT_EQ(board[0], (StoredScore{"a", "Annie", 900, 20.0}));

    // Rank order: higher value, then the earlier date, then the id.
    recordScore(board, "c", "Cy", 900, 20.0);
    recordScore(board, "b", "Bo", 900, 5.0);
    recordScore(board, "d", "Di", 1000, 50.0);
    EXPECT_EQ(order(board), (std::vector<std::string>{"d:1000", "b:900", "a:900", "c:900"}));
}

TEST(VarkoGameCenterScoreStore, BoardsKeepTheirBestHundred) {
    std::vector<StoredScore> board;
    for (int i = 0; i < 120; ++i) recordScore(board, "p" + std::to_string(i), "", i, 1.0);
    ASSERT_EQ(board.size(), kMaxScoresPerLeaderboard);
    EXPECT_EQ(board.front().value, 119);
    EXPECT_EQ(board.back().value, 20);
    // A score below the hundredth takes the last place (the reporting player keeps an entry).
    recordScore(board, "low", "", 3, 1.0);
    EXPECT_EQ(board.back().value, 3);
    EXPECT_EQ(board[board.size() - 2].value, 21);
}

TEST(VarkoGameCenterScoreStore, ThePlayersOwnReportIsNeverCut) {
    std::vector<StoredScore> board;
    for (int i = 0; i < 100; ++i) recordScore(board, "p" + std::to_string(i), "", 100 + i, 1.0);
    // Below every other entry: it takes the last place, the hundredth best leaves.
    recordScore(board, "me", "Me", 3, 2.0);
    ASSERT_EQ(board.size(), kMaxScoresPerLeaderboard);
    EXPECT_EQ(board.back(), (StoredScore{"me", "Me", 3, 2.0}));
    EXPECT_EQ(board[board.size() - 2].value, 101);
    for (std::size_t i = 1; i < board.size(); ++i) EXPECT_TRUE(ranksBefore(board[i - 1], board[i])) << i;
    // Its next report, still below, keeps its place; a better one climbs.
    recordScore(board, "me", "Me", 2, 3.0);
    EXPECT_EQ(board.back(), (StoredScore{"me", "Me", 3, 2.0}));
    recordScore(board, "me", "Me", 150, 4.0);
    EXPECT_EQ(board[50], (StoredScore{"me", "Me", 150, 4.0}));  // after p50's earlier 150
    EXPECT_EQ(board.size(), kMaxScoresPerLeaderboard);
}

// Seconds since 1970 in UTC, so the days and weeks below hold in any zone a person may run in.
TEST(VarkoGameCenterScoreStore, DaysAndWeeksKeepTheirOwnBest) {
    dk::test::ScopedEnv zone{"TZ", "UTC0"};
    constexpr double kTuesday = 1718107200.0;  // 2024-06-11 12:00 UTC
    constexpr double kDay = 86400.0;
    std::vector<StoredScore> board;
    auto best = [&](ScoreScope scope) {
        const ScoreRecord record = bestIn(board.at(0), scope);
        return std::to_string(record.value) + "@" + std::to_string(static_cast<long long>(record.date - kTuesday));
    };
    const struct {
        double date;
        std::int64_t value;
        std::string day, week, allTime;
    } steps[] = {
        {kTuesday, 900, "900@0", "900@0", "900@0"},
        {kTuesday + 60, 400, "900@0", "900@0", "900@0"},  // lower, same day
        {kTuesday + kDay, 500, "500@86400", "900@0", "900@0"},  // the next day starts afresh
        {kTuesday + kDay + 60, 700, "700@86460", "900@0", "900@0"},  // and rises
        {kTuesday + kDay + 120, 700, "700@86460", "900@0", "900@0"},  // a tie is no improvement
        {kTuesday + 6 * kDay, 300, "300@518400", "300@518400", "900@0"},  // a new week
        {kTuesday + 6 * kDay + 60, 1000, "1000@518460", "1000@518460", "1000@518460"},
        {kTuesday + 5 * kDay, 2, "1000@518460", "1000@518460", "1000@518460"},  // a clock set back
    };
    for (const auto& step : steps) {
        recordScore(board, "a", "Ann", step.value, step.date);
        ASSERT_EQ(board.size(), 1u);
        EXPECT_EQ(best(ScoreScope::day), step.day) << step.date - kTuesday;
        EXPECT_EQ(best(ScoreScope::week), step.week) << step.date - kTuesday;
        EXPECT_EQ(best(ScoreScope::allTime), step.allTime) << step.date - kTuesday;
        EXPECT_EQ(parseScoreBoards(scoreBoardsToJson({{"x", board}})).at("x"), board) << step.date - kTuesday;
    }
    // A best that is the all-time one is not written twice.
    EXPECT_EQ(board.at(0), (StoredScore{"a", "Ann", 1000, kTuesday + 6 * kDay + 60}));
}

TEST(VarkoGameCenterScoreStore, TextRoundTrips) {
    ScoreBoards boards;
    recordScore(boards["grp.xj_classic_ldb"], "a", "Ann \"quoted\" \xc3\xa9", 9007199254740993LL, 1718179200.25);
    recordScore(boards["grp.xj_classic_ldb"], "b", "", -5, 1718179200.1234567);
    recordScore(boards[""], "a", "Ann", 1, 2.0);
    boards["empty"];
    EXPECT_EQ(parseScoreBoards(scoreBoardsToJson(boards)), boards);
}

TEST(VarkoGameCenterScoreStore, DamagedTextReadsAsNothingOrSkipsTheBadEntries) {
    const struct {
        std::string text;
        ScoreBoards expected;
    } cases[] = {
        {"", {}},
        {"{not json", {}},
        {"[]", {}},
        {"\"text\"", {}},
        {dk::test::deeplyNestedJson(), {}},
        {R"({"x":5,"y":{"playerID":"a"}})", {}},
        {R"({"x":[5,"a",{"playerID":"","value":1,"date":1},{"playerID":7,"value":1,"date":1},)"
         R"({"playerID":"a","value":1.5,"date":1},{"playerID":"a","value":18446744073709551615,"date":1},)"
         R"({"playerID":"a","value":1,"date":"1"},{"playerID":"a","value":1},{"value":1,"date":1},)"
         R"({"playerID":"ok","alias":3,"value":-2,"date":4}]})",
         {{"x", {StoredScore{"ok", "", -2, 4.0}}}}},
        // A player or a leaderboard listed twice is merged into the best entries.
        {R"({"x":[{"playerID":"a","alias":"A1","value":5,"date":9},{"playerID":"a","alias":"A2","value":5,"date":3}],)"
         R"("x":[{"playerID":"a","alias":"A3","value":4,"date":1},{"playerID":"b","value":6,"date":1}]})",
         {{"x",
           {StoredScore{"b", "", 6, 1.0}, StoredScore{"a", "A2", 5, 3.0, ScoreRecord{5, 9.0}, ScoreRecord{5, 9.0}}}}}},
        // Day and week bests: kept when valid and below the all-time best, else left out.
        {R"({"x":[{"playerID":"a","value":9,"date":1,"day":{"value":4,"date":7},"week":{"value":6,"date":5}},)"
         R"({"playerID":"b","value":9,"date":2,"day":{"value":9,"date":2},"week":{"value":10,"date":5}},)"
         R"({"playerID":"c","value":9,"date":3,"day":{"value":9,"date":1},"week":[4,5]},)"
         R"({"playerID":"d","value":9,"date":4,"day":{"value":1.5,"date":7},"week":{"value":4,"date":"7"}},)"
         R"({"playerID":"e","value":9,"date":5,"day":{"value":4},"week":{"date":7}}]})",
         {{"x",
           {StoredScore{"a", "", 9, 1.0, ScoreRecord{4, 7.0}, ScoreRecord{6, 5.0}}, StoredScore{"b", "", 9, 2.0},
            StoredScore{"c", "", 9, 3.0}, StoredScore{"d", "", 9, 4.0}, StoredScore{"e", "", 9, 5.0}}}}},
        // Of a player listed twice, the latest day and week bests.
        {R"({"x":[{"playerID":"a","value":9,"date":1,"day":{"value":4,"date":7}},)"
         R"({"playerID":"a","value":8,"date":8,"week":{"value":2,"date":9}}]})",
         {{"x", {StoredScore{"a", "", 9, 1.0, ScoreRecord{8, 8.0}, ScoreRecord{2, 9.0}}}}}},
    };
    for (const auto& c : cases) EXPECT_EQ(parseScoreBoards(c.text), c.expected) << c.text.substr(0, 200);
}

TEST(VarkoGameCenterScoreStore, StoredBoardsOverTheLimitAreCutOnReading) {
    std::string text = R"({"x":[)";
    for (int i = 0; i < 150; ++i) {
        if (i > 0) text += ",";
        text += R"({"playerID":"p)" + std::to_string(i) + R"(","value":)" + std::to_string(i) + R"(,"date":1})";
    }
    text += "]}";
    const ScoreBoards boards = parseScoreBoards(text);
    ASSERT_EQ(boards.at("x").size(), kMaxScoresPerLeaderboard);
    EXPECT_EQ(boards.at("x").front().value, 149);
    EXPECT_EQ(boards.at("x").back().value, 50);
}

}  // namespace
