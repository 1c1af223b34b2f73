// The player's state and statistics over a key-value store in a fresh writable folder: recording
// matches, completed challenges, what is stored and read back by a later launch, the profile rows,
// the name's observers and the picture.
#include "game/services/state/GameState.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/scene/sprites/Sprite.h"
#include "engine/scene/sprites/SpriteFrame.h"
#include "engine/scene/sprites/SpriteFrameCache.h"
#include "game/match/support/XJLocalization.h"
#include "tests/game/app/AppTestSupport.h"
#include "tests/support/TestFiles.h"
#include "varko/utils/Json.h"

using MatchResult = GameState::MatchResult;
using Stats = GameState::GameStats;

namespace {

// The 25 stored keys in the order writeJson emits them: the online block, the offline block, then
// the machine block, each ending with its accuracy. The test at 798 assigns the counters in this
// same order and checks the result. The keys containing "acc" are the accuracies.
const char* const kOrder[] = {"gs_ow",   "gs_od",   "gs_ol",   "gs_obs", "gs_ois", "gs_oos", "gs_ots",
                              "gs_oswi", "gs_oacc", "gs_lgc",  "gs_lbs", "gs_lis", "gs_los", "gs_lts",
                              "gs_lswi", "gs_lacc", "gs_mw",   "gs_md",  "gs_ml",  "gs_mbs", "gs_mis",
                              "gs_mos",  "gs_mts",  "gs_mswi", "gs_macc"};

// Positional arguments in MatchResult's field order: score, baskets, shots, swishes, accuracy,
// opponent score.
MatchResult result(int score, int baskets, int shots, int swishes, float accuracy, int opponentScore) {
    return MatchResult{score, baskets, shots, swishes, accuracy, opponentScore};
}

// Compares field by field, with accuracy compared exactly.
bool sameResult(const MatchResult& a, const MatchResult& b) {
    return a.score == b.score && a.baskets == b.baskets && a.shots == b.shots && a.swishes == b.swishes &&
        a.accuracy == b.accuracy && a.opponentScore == b.opponentScore;
}

std::string storedStats(Stats& stats) {
    std::string text;
    // A failed write shows as "(no text)", so it cannot pass for an empty result.
    return stats.writeJson(text) ? text : "(no text)";
}

// Resets the singleton's stats before and after each test, so one test's numbers never reach
// another.
class GameStateTest : public apptest::StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        GameState::getInstance()->stats = Stats();
    }
    void TearDown() override {
        GameState::getInstance()->stats = Stats();
        StoreFixture::TearDown();
    }

    static std::string stored(const char* key) { return store()->getStringForKey(key); }
};

}  // namespace

// -1 means no match yet, and the first match's accuracy is taken as it is. After that, each value
// is (old + latest) / 2: 60, then (60 + 80) / 2 = 70, then (70 + 40) / 2 = 55.
TEST_F(GameStateTest, AccuracyIsARunningValueWeightingTheLatestMatchByHalf) {
    struct Kind {
        const char* name;
        std::function<void(Stats&, const MatchResult&)> add;
        // A pointer to member selects each kind's accuracy field, so one loop checks all three
        // kinds.
        float Stats::*accuracy;
    };
    const Kind kinds[] = {
        {"online", &Stats::addOnlineMatch, &Stats::onlineAccuracy},
        {"machine", &Stats::addMachineMatch, &Stats::machineAccuracy},
        {"offline", &Stats::addOfflineMatch, &Stats::offlineAccuracy},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        Stats stats;
        EXPECT_EQ(stats.*kind.accuracy, -1.0f);
        const float played[] = {60, 80, 40};
        const float expected[] = {60, 70, 55};
        for (int i = 0; i < 3; ++i) {
            kind.add(stats, result(100, 1, 2, 0, played[i], 50));
            EXPECT_EQ(stats.*kind.accuracy, expected[i]);
        }
        // Each match is stored before the call returns.
        Stats reread;
        // A fresh Stats loading 55 shows the last add had already saved to the store.
        reread.load();
        EXPECT_EQ(reread.*kind.accuracy, 55.0f);
    }
}

TEST_F(GameStateTest, ScoresAgainstTheOpponentDecideTheOutcome) {
    struct Case {
        int score, opponent;
        int wins, draws, losses;
    };
    // A score above the opponent's is a win, an equal one a draw, a lower one a loss. The last
    // case shows a 0 against -1 counts as a win. Each kind of match moves only its own counters.
    const Case cases[] = {{10, 12, 0, 0, 1}, {12, 12, 0, 1, 0}, {13, 12, 1, 0, 0}, {0, -1, 1, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.score) + " vs " + std::to_string(c.opponent));
        Stats online;
        online.addOnlineMatch(result(c.score, 0, 0, 0, 0, c.opponent));
        EXPECT_EQ(online.onlineWins, c.wins);
        EXPECT_EQ(online.onlineDraws, c.draws);
        EXPECT_EQ(online.onlineLosses, c.losses);
        EXPECT_EQ(online.machineWins + online.machineDraws + online.machineLosses, 0);

        Stats machine;
        machine.addMachineMatch(result(c.score, 0, 0, 0, 0, c.opponent));
        EXPECT_EQ(machine.machineWins, c.wins);
        EXPECT_EQ(machine.machineDraws, c.draws);
        EXPECT_EQ(machine.machineLosses, c.losses);
        EXPECT_EQ(machine.onlineWins + machine.onlineDraws + machine.onlineLosses, 0);
    }
}

// Offline counters: in shots add the baskets, out shots add shots minus baskets (8 - 5 = 3), and
// total shots add the shots. The best score keeps the maximum, and lastMatch takes the latest
// match.
TEST_F(GameStateTest, AMatchAloneAddsItsShotsAndCountsTheGame) {
    Stats stats;
    const MatchResult first = result(900, 5, 8, 2, 62.5f, -1);
    stats.addOfflineMatch(first);
    EXPECT_EQ(stats.offlineInShots, 5);
    EXPECT_EQ(stats.offlineOutShots, 3);
    EXPECT_EQ(stats.offlineTotalShots, 8);
    EXPECT_EQ(stats.offlineSwishes, 2);
    EXPECT_EQ(stats.offlineGames, 1);
    EXPECT_EQ(stats.offlineBestScore, 900);
    EXPECT_TRUE(sameResult(stats.lastMatch, first));

    const MatchResult second = result(400, 1, 4, 0, 25.0f, -1);
    stats.addOfflineMatch(second);
    EXPECT_EQ(stats.offlineBestScore, 900);
    EXPECT_EQ(stats.offlineInShots, 6);
    // The second match adds 4 - 1 = 3 out shots: 3 + 3 = 6.
    EXPECT_EQ(stats.offlineOutShots, 6);
    EXPECT_EQ(stats.offlineTotalShots, 12);
    EXPECT_EQ(stats.offlineGames, 2);
    EXPECT_TRUE(sameResult(stats.lastMatch, second));
    // Nothing of the other kinds moves.
    Stats untouched;
    untouched.offlineBestScore = stats.offlineBestScore;
    untouched.offlineInShots = stats.offlineInShots;
    untouched.offlineOutShots = stats.offlineOutShots;
    untouched.offlineTotalShots = stats.offlineTotalShots;
    untouched.offlineSwishes = stats.offlineSwishes;
    untouched.offlineAccuracy = stats.offlineAccuracy;
    untouched.offlineGames = stats.offlineGames;
    EXPECT_EQ(storedStats(stats), storedStats(untouched));
}

TEST_F(GameStateTest, AChallengeCompletedTwiceIsStoredOnceAndSavedBothTimes) {
    Stats stats;
    stats.addOnlineMatch(result(10, 1, 1, 0, 100, 5));
    stats.addCompletedChallenge("level_3");
    EXPECT_EQ(stats.completedChallenges, std::vector<std::string>{"level_3"});
    // Completing a challenge clears lastMatch to {0,0,0,0,0,-1} and saves the list as a JSON
    // array.
    EXPECT_TRUE(sameResult(stats.lastMatch, MatchResult{0, 0, 0, 0, 0.0f, -1}));
    EXPECT_EQ(stored("gs_chllgs"), R"(["level_3"])");

    // The second completion saves again: both keys are written anew.
    store()->setStringForKey("gs_chllgs", "[]");
    store()->setStringForKey("cached_gstats", "");
    stats.lastMatch = result(1, 1, 1, 1, 1, 1);
    stats.addCompletedChallenge("level_3");
    EXPECT_EQ(stats.completedChallenges, std::vector<std::string>{"level_3"});
    EXPECT_EQ(stored("gs_chllgs"), R"(["level_3"])");
    EXPECT_EQ(stored("cached_gstats"), storedStats(stats));
    // MatchResult{} compares equal to the cleared {0,0,0,0,0,-1} seen above.
    EXPECT_TRUE(sameResult(stats.lastMatch, MatchResult{}));

    stats.addCompletedChallenge("level_1");
    // New challenges are appended in order. isChallengeCompleted matches the exact, case-sensitive
    // id only, not a prefix.
    EXPECT_EQ(stored("gs_chllgs"), R"(["level_3","level_1"])");
    EXPECT_TRUE(stats.isChallengeCompleted("level_1"));
    EXPECT_FALSE(stats.isChallengeCompleted("LEVEL_1"));
    EXPECT_FALSE(stats.isChallengeCompleted("level_"));
}

TEST_F(GameStateTest, TheStoredStatisticsReadBackIdenticalAtTheNextLaunch) {
    Stats& stats = GameState::getInstance()->stats;
    std::int32_t Stats::*const counters[] = {
        &Stats::onlineWins,        &Stats::onlineDraws,      &Stats::onlineLosses,     &Stats::onlineBestScore,
        &Stats::onlineInShots,     &Stats::onlineOutShots,   &Stats::onlineTotalShots, &Stats::onlineSwishes,
        &Stats::offlineGames,      &Stats::offlineBestScore, &Stats::offlineInShots,   &Stats::offlineOutShots,
        &Stats::offlineTotalShots, &Stats::offlineSwishes,   &Stats::machineWins,      &Stats::machineDraws,
        &Stats::machineLosses,     &Stats::machineBestScore, &Stats::machineInShots,   &Stats::machineOutShots,
        &Stats::machineTotalShots, &Stats::machineSwishes,
    };
    // Every counter gets a distinct value from 1 to 22, so two keys swapped in writing or reading
    // would show.
    int value = 1;
    for (auto counter : counters) stats.*counter = value++;
    // Replaces machineSwishes (22) and machineTotalShots (21) with the int32 limits to check both
    // extremes are written in full.
    stats.machineSwishes = std::numeric_limits<std::int32_t>::max();
    stats.machineTotalShots = std::numeric_limits<std::int32_t>::min();
    stats.onlineAccuracy = 60.0f;
    stats.offlineAccuracy = 0.1f;
    stats.machineAccuracy = -1.0f;
    // Non-ASCII text and quotes check that challenge ids are escaped and read back unchanged.
    stats.completedChallenges = {"level_2", "portal_1", "ünïcode \"quoted\""};
    stats.save();

    // Accuracies are written as doubles. 60 appears as 60.0, -1 as -1.0, and 0.1f as its exact
    // value widened to double, 0.10000000149011612.
    const std::string expected =
        R"({"gs_ow":1,"gs_od":2,"gs_ol":3,"gs_obs":4,"gs_ois":5,"gs_oos":6,"gs_ots":7,"gs_oswi":8,)"
        R"("gs_oacc":60.0,"gs_lgc":9,"gs_lbs":10,"gs_lis":11,"gs_los":12,"gs_lts":13,"gs_lswi":14,)"
        R"("gs_lacc":0.10000000149011612,"gs_mw":15,"gs_md":16,"gs_ml":17,"gs_mbs":18,"gs_mis":19,"gs_mos":20,)"
        R"("gs_mts":-2147483648,"gs_mswi":2147483647,"gs_macc":-1.0})";
    EXPECT_EQ(stored("cached_gstats"), expected);

    rapidjson::Document document;
    document.Parse(stored("cached_gstats").c_str());
    ASSERT_TRUE(document.IsObject());
    ASSERT_EQ(document.MemberCount(), 25u);
    int i = 0;
    // Checks the key order and that counters are JSON integers while accuracies are doubles, even
    // whole-valued ones.
    for (const auto& member : document.GetObject()) {
        EXPECT_STREQ(member.name.GetString(), kOrder[i]);
        const bool accuracy = std::string(kOrder[i]).find("acc") != std::string::npos;
        EXPECT_EQ(member.value.IsInt(), !accuracy) << kOrder[i];
        EXPECT_EQ(member.value.IsDouble(), accuracy) << kOrder[i];
        ++i;
    }
    rapidjson::Document challenges;
    challenges.Parse(stored("gs_chllgs").c_str());
    EXPECT_TRUE(challenges.IsArray());

    // A separate process reads the store from disk, so the values must really be persisted and not
    // only held in memory.
    const std::string reread = apptest::inSecondProcess([] {
        Stats fresh;
        fresh.load();
        std::string text;
        fresh.writeJson(text);
        return text + " " + varko::stringVectorToJson(fresh.completedChallenges);
    });
    EXPECT_EQ(reread, expected + " " + stored("gs_chllgs"));
}

TEST_F(GameStateTest, NoChallengesWriteAnEmptyArray) {
    Stats stats;
    stats.save();
    // An empty list is stored as "[]", not as an empty string.
    EXPECT_EQ(stored("gs_chllgs"), "[]");
    EXPECT_EQ(stored("cached_gstats"), storedStats(stats));
}

TEST_F(GameStateTest, StoredTextThatCannotBeReadLeavesTheFieldsAsTheyAre) {
    // Each text here is refused whole: not JSON, not an object, truncated, null, nested too deeply
    // at the top, or nested too deeply inside one member. The last one leaves onlineWins at 4 even
    // though its gs_ow of 1 is valid.
    const std::string texts[] = {"not json",
                                 "[1, 2]",
                                 R"("text")",
                                 R"({"gs_ow": 1)",
                                 "null",
                                 dk::test::deeplyNestedJson(),
                                 R"({"gs_ow": 1, "x": )" + dk::test::deeplyNestedJson(200) + "}"};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 40));
        store()->setStringForKey("cached_gstats", text);
        Stats stats;
        stats.onlineWins = 4;
        stats.offlineAccuracy = 33.0f;
        testing::internal::CaptureStdout();
        stats.load();
        const std::string out = testing::internal::GetCapturedStdout();
        // A refusal prints "Error parsing Game State" and changes no field.
        EXPECT_NE(out.find("Error parsing Game State"), std::string::npos) << out;
        EXPECT_EQ(stats.onlineWins, 4);
        EXPECT_EQ(stats.offlineAccuracy, 33.0f);
    }
    // Nothing stored is no error.
    store()->setStringForKey("cached_gstats", "");
    Stats fresh;
    testing::internal::CaptureStdout();
    fresh.load();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    Stats defaults;
    EXPECT_EQ(storedStats(fresh), storedStats(defaults));
}

// Members are read one by one. A member of the wrong type or out of range resets its field to the
// default (0, or -1 for accuracy) instead of keeping the earlier value. Examples: the string "7"
// reads as 0, 1e300 overflows a float and reads as -1, 2.9 is cut to 2, and null, 5e20 and [1]
// read as 0. A member that is missing also resets its field, as offlineGames does from 9 to 0.
// Unknown members are ignored.
TEST_F(GameStateTest, AMemberOfTheWrongTypeReadsAsNothingYet) {
    store()->setStringForKey("cached_gstats",
                             R"({"gs_ow": "7", "gs_ol": 3, "gs_oacc": "high", "gs_lacc": 1e300, "gs_macc": 42.5,)"
                             R"( "gs_mw": 2.9, "gs_md": null, "gs_ml": 5e20, "gs_lbs": [1], "extra": 1})");
    Stats stats;
    stats.onlineWins = 9;
    stats.machineDraws = 9;
    stats.offlineGames = 9;
    stats.onlineAccuracy = 50.0f;
    stats.offlineAccuracy = 50.0f;
    stats.load();
    EXPECT_EQ(stats.onlineWins, 0);
    EXPECT_EQ(stats.onlineLosses, 3);
    EXPECT_EQ(stats.onlineAccuracy, -1.0f);
    EXPECT_EQ(stats.offlineAccuracy, -1.0f);
    EXPECT_EQ(stats.machineAccuracy, 42.5f);
    EXPECT_EQ(stats.machineWins, 2);
    EXPECT_EQ(stats.machineDraws, 0);
    EXPECT_EQ(stats.machineLosses, 0);
    EXPECT_EQ(stats.offlineBestScore, 0);
    EXPECT_EQ(stats.offlineGames, 0);

    // A missing accuracy is no match yet: the next match is taken as it is, not averaged with 0.
    store()->setStringForKey("cached_gstats", R"({"gs_ow": 1})");
    Stats older;
    older.load();
    EXPECT_EQ(older.onlineAccuracy, -1.0f);
    older.addOnlineMatch(result(1, 1, 1, 0, 80.0f, 0));
    EXPECT_EQ(older.onlineAccuracy, 80.0f);
    EXPECT_EQ(older.onlineWins, 2);
}

// Load appends the stored string entries not already in the list, and skips any entry that is not
// a string. Text that is unreadable, empty, or not an array leaves the list as it was.
TEST_F(GameStateTest, StoredChallengesAreAppendedStringsOnly) {
    struct Case {
        const char* text;
        std::vector<std::string> list;
    };
    const Case cases[] = {
        // A key listed twice, or already in the list, is kept once.
        {R"(["a", 1, "b", null, ["c"], "a", "old"])", {"old", "a", "b"}},
        {R"({"a": "b"})", {"old"}},
        {"garbage", {"old"}},
        {"", {"old"}},
        {"[]", {"old"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        store()->setStringForKey("gs_chllgs", c.text);
        Stats stats;
        stats.completedChallenges = {"old"};
        stats.load();
        EXPECT_EQ(stats.completedChallenges, c.list);
    }
}

TEST_F(GameStateTest, DuplicatedStoredChallengesAreWrittenBackOnce) {
    // Duplicates in the store are dropped on load, so the next save writes each id once, followed
    // by the new one.
    store()->setStringForKey("gs_chllgs", R"(["level_2","level_1","level_2"])");
    Stats stats;
    stats.load();
    stats.addCompletedChallenge("level_3");
    EXPECT_EQ(stored("gs_chllgs"), R"(["level_2","level_1","level_3"])");
}

TEST_F(GameStateTest, StoredCountersAtTheirLimitStayThere) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    // All 25 keys are stored at the int32 maximum, the accuracies included.
    std::string text = "{";
    for (const char* name : kOrder) {
        if (text.size() > 1) text += ",";
        text += std::string("\"") + name + "\":" + std::to_string(kMax);
    }
    text += "}";
    Stats stats;
    ASSERT_TRUE(stats.readJson(text));
    stats.addOnlineMatch(result(10, 3, 5, 1, 60, 2));
    stats.addOnlineMatch(result(1, 0, 0, 0, 0, 1));
    stats.addOnlineMatch(result(0, 0, 0, 0, 0, 1));
    stats.addMachineMatch(result(10, 3, 5, 1, 60, 2));
    stats.addOfflineMatch(result(10, 3, 5, 1, 60, -1));
    for (std::int32_t value :
         {stats.onlineWins, stats.onlineDraws, stats.onlineLosses, stats.onlineInShots, stats.onlineOutShots,
          stats.onlineTotalShots, stats.onlineSwishes, stats.machineWins, stats.machineInShots, stats.machineOutShots,
          stats.machineTotalShots, stats.machineSwishes, stats.offlineGames, stats.offlineInShots,
          stats.offlineOutShots, stats.offlineTotalShots, stats.offlineSwishes}) {
        // Each addition saturates at the maximum instead of wrapping, for wins, draws and losses
        // as well as shots.
        EXPECT_EQ(value, kMax);
    }
    // At the other end, a match of more baskets than shots (out shots go down) stops at the minimum.
    Stats low;
    low.offlineOutShots = kMin;
    // One shot against two baskets adds 1 - 2 = -1 out shots, which stops at the minimum. In shots
    // still add the 2 baskets.
    low.addOfflineMatch(result(0, 2, 1, 0, 0, -1));
    EXPECT_EQ(low.offlineOutShots, kMin);
    EXPECT_EQ(low.offlineInShots, 2);
}

TEST_F(GameStateTest, AnAccuracyWithoutJsonFormKeepsTheStoredStatisticsButSavesTheChallenges) {
    Stats stats;
    stats.addOfflineMatch(result(100, 1, 2, 0, 50.0f, -1));
    const std::string before = stored("cached_gstats");
    stats.completedChallenges.push_back("level_1");
    testing::internal::CaptureStdout();
    // NaN averages to NaN, and that accuracy has no JSON form. The stats write fails with "Error
    // parsing Game Stats" and the stored stats keep the previous match, but the challenge list is
    // still saved.
    stats.addOfflineMatch(result(100, 0, 0, 0, std::nanf(""), -1));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Error parsing Game Stats"), std::string::npos) << out;
    EXPECT_EQ(stored("cached_gstats"), before);
    EXPECT_EQ(stored("gs_chllgs"), R"(["level_1"])");
}

TEST_F(GameStateTest, ProfileRowsWithoutAMatchShowZeroPercent) {
    XJLocalization::getInstance()->loadText(
        R"({"profile_wins": "Victorias", "profile_draws": "empates", "profile_losses": "derrotas",)"
        R"( "profile_win_percent": "% victorias", "profile_best_sc": "mejor", "profile_in_shots": "dentro",)"
        R"( "profile_out_shots": "fuera", "profile_total_shots": "tiros", "profile_swishes": "limpios",)"
        R"( "profile_accuracy": "precisión"})");
    // With no match, win percent and accuracy show "0%" (an accuracy of -1 included). Labels are
    // the localized texts uppercased. The offline rows are the last six of the others, from best
    // score on.
    const Stats stats;
    const GameState::ProfileRows versus = {
        {"VICTORIAS", "0"}, {"EMPATES", "0"}, {"DERROTAS", "0"}, {"% VICTORIAS", "0%"}, {"MEJOR", "0"},
        {"DENTRO", "0"},    {"FUERA", "0"},   {"TIROS", "0"},    {"LIMPIOS", "0"},      {"PRECISIÓN", "0%"},
    };
    EXPECT_EQ(stats.getOnlineProfileRows(), versus);
    EXPECT_EQ(stats.getMachineProfileRows(), versus);
    EXPECT_EQ(stats.getOfflineProfileRows(), GameState::ProfileRows(versus.begin() + 4, versus.end()));
}

TEST_F(GameStateTest, ProfileValuesTakeTheIntegerPart) {
    // With no texts loaded, each label is its key uppercased.
    XJLocalization::getInstance()->loadText("{}");
    Stats stats;
    stats.onlineWins = 2;
    stats.onlineLosses = 1;
    stats.onlineAccuracy = 55.9f;
    stats.onlineBestScore = 1234;
    stats.machineWins = 1;
    stats.machineDraws = 2;
    stats.machineAccuracy = 0.5f;
    stats.offlineAccuracy = 100.0f;
    stats.offlineTotalShots = 8;
    const auto online = stats.getOnlineProfileRows();
    ASSERT_EQ(online.size(), 10u);
    EXPECT_EQ(online[0], (std::pair<std::string, std::string>("PROFILE_WINS", "2")));
    // Win percent is wins over all games, integer part: 2 / 3 gives 66%, and the machine's 1 / 3
    // gives 33%. Accuracy is also cut to its integer: 55.9 gives 55% and 0.5 gives 0%.
    EXPECT_EQ(online[3].second, "66%");
    EXPECT_EQ(online[4].second, "1234");
    EXPECT_EQ(online[9], (std::pair<std::string, std::string>("PROFILE_ACCURACY", "55%")));
    const auto machine = stats.getMachineProfileRows();
    EXPECT_EQ(machine[3].second, "33%");
    EXPECT_EQ(machine[9].second, "0%");
    const auto offline = stats.getOfflineProfileRows();
    ASSERT_EQ(offline.size(), 6u);
    EXPECT_EQ(offline[0].first, "PROFILE_BEST_SC");
    EXPECT_EQ(offline[3], (std::pair<std::string, std::string>("PROFILE_TOTAL_SHOTS", "8")));
    EXPECT_EQ(offline[5].second, "100%");
}

TEST_F(GameStateTest, TheSameNameTwiceTellsTheObserversOnce) {
    // Observers are told in the order they were added, and only when the name changes. One owner
    // may add several callbacks, and removeObservers drops them all.
    GameState* state = GameState::getInstance();
    int owner1 = 0, owner2 = 0, owner3 = 0;
    std::vector<std::string> told;
    state->addObserver(&owner1, [&](GameState* s) { told.push_back("1:" + s->getPlayerName()); });
    state->addObserver(&owner2, [&](GameState* s) {
        told.push_back("2:" + s->getPlayerName());
        // Changes during the round take effect at the next one.
        s->removeObservers(&owner1);
        s->addObserver(&owner3, [&](GameState*) { told.push_back("3"); });
    });
    state->addObserver(&owner1, [&](GameState*) { told.push_back("1b"); });

    state->setPlayerName("Ana");
    state->setPlayerName("Ana");
    // During the first round, owner2's changes do not apply yet: owner1's second callback still
    // runs and owner3's does not.
    EXPECT_EQ(told, (std::vector<std::string>{"1:Ana", "2:Ana", "1b"}));

    told.clear();
    state->setPlayerName("Bea");
    // In the next round both of owner1's callbacks are gone, and owner3's runs after owner2's.
    EXPECT_EQ(told, (std::vector<std::string>{"2:Bea", "3"}));

    state->removeObservers(&owner2);
    state->removeObservers(&owner3);
    told.clear();
    state->setPlayerName("Cy");
    EXPECT_TRUE(told.empty());
    // Clears the name on the singleton so later tests start without one.
    state->setPlayerName("");
}

TEST_F(GameStateTest, WithoutANameThePlayerIsTheFacadesAlias) {
    XJLocalization::getInstance()->loadText(R"({"Guest": "Invité"})");
    GameState* state = GameState::getInstance();
    state->setPlayerName("");
    // Without a name, the player is the localized "Guest", uppercased.
    EXPECT_EQ(state->getPlayerName(), "INVITÉ");
    state->setPlayerName("Dee");
    EXPECT_EQ(state->getPlayerName(), "Dee");
    state->setPlayerName("");
}

TEST_F(GameStateTest, TheAvatarIsTheHeldPictureOrTheCachedDefault) {
    EXPECT_EQ(GameState::getAvatarPath(), writable + "myavatar.jpg");
    GameState* state = GameState::getInstance();
    dk::SpriteFrameCache::destroyInstance();
    // No held picture and no cached "avatar.png" frame gives no sprite.
    EXPECT_EQ(state->getAvatarSprite(), nullptr);

    // A minimal format-2 sprite-sheet dictionary with a single 64×64 frame named avatar.png.
    dk::ValueMap frames;
    dk::ValueMap entry;
    entry["frame"] = dk::Value("{{0,0},{64,64}}");
    entry["offset"] = dk::Value("{0,0}");
    entry["sourceSize"] = dk::Value("{64,64}");
    entry["rotated"] = dk::Value(false);
    frames["avatar.png"] = dk::Value(entry);
    dk::ValueMap metadata;
    metadata["format"] = dk::Value(2);
    dk::ValueMap sheet;
    sheet["frames"] = dk::Value(frames);
    sheet["metadata"] = dk::Value(metadata);
    dk::SpriteFrameCache::getInstance()->addSpriteFramesWithDictionary(sheet, nullptr);
    dk::SpriteFrame* cached = dk::SpriteFrameCache::getInstance()->getSpriteFrameByName("avatar.png");
    ASSERT_NE(cached, nullptr);
    dk::Sprite* shown = state->getAvatarSprite();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getSpriteFrame(), cached);

    // A frame without a texture is enough here, since the checks compare frames only by identity.
    dk::SpriteFrame* photo =
        dk::SpriteFrame::createWithTexture(nullptr, dk::Rect(0, 0, 96, 96), false, dk::Vec2(), dk::Size(96, 96));
    dk::Sprite* avatar = dk::Sprite::createWithSpriteFrame(photo);
    ASSERT_NE(avatar, nullptr);
    const auto held = avatar->getReferenceCount();
    // Holding a picture retains it once. Setting the same picture again does not retain it a
    // second time.
    state->setAvatarSprite(avatar);
    EXPECT_EQ(avatar->getReferenceCount(), held + 1);
    state->setAvatarSprite(avatar);
    EXPECT_EQ(avatar->getReferenceCount(), held + 1);
    // The getter returns a new sprite sharing the held picture's frame, not the held sprite
    // itself.
    dk::Sprite* copy = state->getAvatarSprite();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, avatar);
    EXPECT_EQ(copy->getSpriteFrame(), photo);

    // nullptr releases the held picture, and the avatar falls back to the cached default frame.
    state->setAvatarSprite(nullptr);
    EXPECT_EQ(avatar->getReferenceCount(), held);
    EXPECT_EQ(state->getAvatarSprite()->getSpriteFrame(), cached);
    // Destroys the cache so the test frame does not reach other tests.
    dk::SpriteFrameCache::destroyInstance();
}
