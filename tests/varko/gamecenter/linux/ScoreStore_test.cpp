// The stored leaderboards: best scores per player, rank order, the 100-entry cut, and stored text
// that is damaged or hostile.
#include "varko/gamecenter/linux/ScoreStore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TestFiles.h"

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
    // A score below the hundredth does not get in.
    recordScore(board, "low", "", 3, 1.0);
    EXPECT_EQ(board.back().value, 20);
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
         {{"x", {StoredScore{"b", "", 6, 1.0}, StoredScore{"a", "A2", 5, 3.0}}}}},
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
