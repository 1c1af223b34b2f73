// Achievements against a recording game service behind the real facade, over a key-value store in a
// fresh writable folder: the statistics' thresholds, basket streaks, x3 multipliers, ids already
// unlocked, the challenge keys, the stored list and the check that every save of the statistics runs.
#include "game/services/XJAchievementManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/services/ExternalService.h"
#include "game/services/state/GameState.h"
#include "tests/game/app/AppTestSupport.h"
#include "tests/support/RecordingGameCenter.h"

namespace {

using Ids = std::vector<std::string>;
using Stats = GameState::GameStats;

// Records every achievement reported and answers at once: accepted, or refused as a signed-out or
// failing service would.
class AchievementCenter : public dk::test::RecordingGameCenter {
public:
    // Records every id and percentage in the order given and answers through the callback before
    // returning, so the manager learns whether it was accepted while the call is still on the
    // stack.
    void reportAchievements(const std::vector<varko::gamecenter::Achievement>& achievements,
                            const ErrorCallback& callback) override {
        for (const auto& achievement : achievements) {
            reported.push_back(achievement.identifier);
            percents.push_back(achievement.percentComplete);
        }
        // An empty Error stands for acceptance; code 1 is the refusal the manager must treat as
        // not unlocked.
        if (callback) callback(accept ? Error{} : Error{1, "refused"});
    }

    Ids reported;
    std::vector<double> percents;
    bool accept = true;
};

class Achievements : public apptest::StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        center = std::make_shared<AchievementCenter>();
        // A signed-in local player, so the facade passes reports on to the center instead of
        // refusing them.
        center->local.isAuthenticated = true;
        center->local.playerID = "G:local";
        ExternalService::getInstance()->gameCenterService = center;
        // GameState is a singleton shared by every test, so its statistics are reset on both sides
        // of each test.
        GameState::getInstance()->stats = Stats();
    }
    void TearDown() override {
        ExternalService::getInstance()->gameCenterService = nullptr;
        // Detaching both from the facade keeps later tests from reporting into this test's center
        // or manager.
        ExternalService::getInstance()->achievementManager = nullptr;
        GameState::getInstance()->stats = Stats();
        StoreFixture::TearDown();
    }

    // The statistics the check reads.
    static Stats& stats() { return GameState::getInstance()->stats; }
    // What a fresh manager, with nothing unlocked, reports for these statistics.
    Ids reportedFor(const Stats& s) {
        // Emptying the stored list before the manager is built matters: the constructor reads
        // unlocked ids back from the store.
        store()->setStringForKey(XJAchievementManager::kStoreKey, "");
        stats() = s;
        // Only `reported` is cleared; `percents` keeps growing across calls.
        center->reported.clear();
        XJAchievementManager manager;
        manager.checkStats();
        return center->reported;
    }

    std::shared_ptr<AchievementCenter> center;
};

TEST_F(Achievements, TheLastMatchsScoreClimbsThePointsLadder) {
    struct Case {
        int score;
        Ids expected;
    };
    // 999 reports nothing, 1000 the first rung, and 20000 every rung up to it, lowest first.
    for (const Case& c : {Case{999, {}}, Case{1000, {"grp.xj1000points"}},
                          Case{20000,
                               {"grp.xj1000points", "grp.xj3000points", "grp.xj5000points", "grp.xj10000points",
                                "grp.xj20000points"}}}) {
        SCOPED_TRACE(c.score);
        Stats s;
        s.lastMatch.score = c.score;
        EXPECT_EQ(reportedFor(s), c.expected);
    }
    // percents is never cleared, so its first entry is the 1000-point report of the second case.
    EXPECT_EQ(center->percents.front(), 100.0) << "reported as complete";
}

TEST_F(Achievements, GamesPlayedAreTheSumOfSevenStatistics) {
    Stats nine;
    nine.onlineDraws = 1;
    nine.onlineLosses = 2;
    nine.offlineGames = 3;
    nine.machineDraws = 1;
    nine.machineLosses = 2;
    // 1 + 2 + 3 + 1 + 2 is 9 games, one short of the first rung.
    EXPECT_EQ(reportedFor(nine), Ids{});

    Stats ten;
    ten.onlineDraws = 2;
    ten.onlineLosses = 3;
    ten.offlineGames = 5;
    // 2 + 3 + 5 is exactly 10.
    EXPECT_EQ(reportedFor(ten), Ids{"grp.xj10games"});

    // Counters near their limit add up without wrapping into a negative count.
    Stats huge;
    huge.onlineLosses = 2147483647;
    huge.offlineGames = 2147483647;
    // Both counters hold 2147483647; their sum, 4294967294, does not fit an int, yet the manager
    // reports the game rungs up to 100.
    EXPECT_EQ(reportedFor(huge), (Ids{"grp.xj10games", "grp.xj50games", "grp.xj100games"}));
}

TEST_F(Achievements, WinsCleanShotsAndChallengesEachHaveTheirLadder) {
    Stats s;
    s.onlineWins = 25;
    s.machineWins = 1;
    s.lastMatch.swishes = 10;
    s.completedChallenges = {"ch_meteors", "level_03", "no_such_challenge"};
    // Wins count as games too, 26 in all, which earns the 10-game rung but not 50; an unknown
    // challenge key earns nothing.
    EXPECT_EQ(reportedFor(s),
              (Ids{"grp.xj10cleans", "grp.xj10games", "grp.xjfirstWinOnline", "grp.xjwin5", "grp.xjwin10",
                   "grp.xjwin25", "grp.xjfirstWinVSComputer", "grp.xjChlMasterL3", "grp.xjChlAsteroids"}));
}

TEST_F(Achievements, AnUnlockedIdIsNeverReportedAgain) {
    Stats s;
    s.offlineGames = 10;
    s.lastMatch.score = 1000;
    stats() = s;
    XJAchievementManager manager;
    // addUnlocked marks the id without reporting it, so only the points rung goes out.
    manager.addUnlocked({"grp.xj10games"});
    manager.checkStats();
    EXPECT_EQ(center->reported, Ids{"grp.xj1000points"});
    // The confirmed report unlocked it in turn.
    center->reported.clear();
    // The center accepted the 1000-point report, so neither a second check nor a direct submit
    // sends it again.
    manager.checkStats();
    EXPECT_EQ(center->reported, Ids{});
    manager.submit("grp.xj1000points");
    EXPECT_EQ(center->reported, Ids{});
}

TEST_F(Achievements, ThreeBasketsRestartTheStreakUntilUnlocked) {
    {
        XJAchievementManager manager;
        for (int i = 1; i <= 5; ++i) {
            manager.onBasketScored();
            // Trace: baskets 1 and 2 report nothing, basket 3 reports and unlocks, and the streak
            // restarts, so baskets 4 and 5 leave it at 2.
            EXPECT_EQ(center->reported, i < 3 ? Ids{} : Ids{"grp.xj3baskets"}) << "basket " << i;
        }
        EXPECT_EQ(manager.getBasketStreak(), 2);
        EXPECT_TRUE(manager.isUnlocked("grp.xj3baskets"));
    }
    center->reported.clear();
    {
        XJAchievementManager manager;  // reads the unlocked id back from the store
        ASSERT_TRUE(manager.isUnlocked("grp.xj3baskets"));
        // With xj3baskets already unlocked the streak no longer restarts at 3: basket 5 reports
        // xj5baskets and basket 6 leaves the streak at 6.
        for (int i = 1; i <= 6; ++i) {
            manager.onBasketScored();
            EXPECT_EQ(center->reported, i < 5 ? Ids{} : Ids{"grp.xj5baskets"}) << "basket " << i;
        }
        EXPECT_EQ(manager.getBasketStreak(), 6);
    }
}

TEST_F(Achievements, ARefusedReportIsMadeAgainAtTheNextChance) {
    center->accept = false;
    XJAchievementManager manager;
    for (int i = 0; i < 6; ++i) manager.onBasketScored();
    // Refused, the id stays locked and the streak still restarts after every third basket, so
    // baskets 3 and 6 each report it.
    EXPECT_EQ(center->reported, (Ids{"grp.xj3baskets", "grp.xj3baskets"}));
    EXPECT_FALSE(manager.isUnlocked("grp.xj3baskets"));
    EXPECT_EQ(manager.getBasketStreak(), 0);
    EXPECT_EQ(store()->getStringForKey(XJAchievementManager::kStoreKey), "") << "nothing confirmed, nothing saved";

    // Signed out, the facade refuses at once without asking the service.
    center->reported.clear();
    center->local.isAuthenticated = false;
    bool answer = true;
    // The facade answers false without calling reportAchievements when the local player is signed
    // out.
    ExternalService::getInstance()->submitAchievement("grp.xjwin5", [&](bool accepted) { answer = accepted; });
    EXPECT_FALSE(answer);
    EXPECT_EQ(center->reported, Ids{});
}

TEST_F(Achievements, TheTwentiethTripleMultiplierCountsOnceUntilTheCountersReset) {
    center->accept = false;  // stays locked, so a second count could report it again
    XJAchievementManager manager;
    for (int i = 0; i < 19; ++i) manager.onTripleMultiplier();
    EXPECT_EQ(center->reported, Ids{});
    manager.onTripleMultiplier();
    // The 20th triple reports; the 21st does not, though the id stays locked.
    EXPECT_EQ(center->reported, Ids{"grp.xj20yihaa"});
    manager.onTripleMultiplier();
    EXPECT_EQ(center->reported, Ids{"grp.xj20yihaa"});

    manager.onBasketScored();
    // resetCounters zeroes both the triple count and the streak, so twenty more triples report the
    // id once again.
    manager.resetCounters();
    EXPECT_EQ(manager.getTripleMultiplierCount(), 0);
    EXPECT_EQ(manager.getBasketStreak(), 0);
    for (int i = 0; i < 20; ++i) manager.onTripleMultiplier();
    EXPECT_EQ(center->reported, (Ids{"grp.xj20yihaa", "grp.xj20yihaa"}));
}

TEST_F(Achievements, ChallengeAchievementsNameTheirChallengeKey) {
    struct Case {
        const char* id;
        const char* key;
    };
    for (const Case& c : {Case{"grp.xjChlAsteroids", "ch_meteors"}, Case{"grp.xjwin5", "grp.xjwin5"},
                          Case{"grp.xjChlSwish", "cleanShot"}, Case{"grp.xjChlHIM", "hoopInMotion"},
                          Case{"grp.xjChlMasterL10", "level_10"}, Case{"unknown", "unknown"}}) {
        // Ids with no challenge mapping come back unchanged as their own key.
        EXPECT_EQ(XJAchievementManager::getChallengeKey(c.id), c.key) << c.id;
    }
    const auto& ids = XJAchievementManager::getAchievementIds();
    EXPECT_EQ(ids.front(), "grp.xj3baskets");
    // The list's order is fixed: index 10 is the triple-multiplier id.
    EXPECT_EQ(ids[10], "grp.xj20yihaa");
    EXPECT_EQ(ids.back(), "grp.xjChlAsteroids");
}

TEST_F(Achievements, TheStoredListIsInByteOrderAndReadBack) {
    {
        XJAchievementManager manager;
        // Each submit is accepted and saved; the stored list comes out sorted by byte, so '1'
        // sorts before '3' and the capital 'C' before 'w'.
        for (const char* id : {"grp.xjwin5", "grp.xj3baskets", "grp.xjChlWeird", "grp.xj10games"}) manager.submit(id);
    }
    const std::string stored = store()->getStringForKey(XJAchievementManager::kStoreKey);
    EXPECT_EQ(stored, R"(["grp.xj10games","grp.xj3baskets","grp.xjChlWeird","grp.xjwin5"])");
    XJAchievementManager later;
    // A new manager reads all four back from the store.
    EXPECT_EQ(later.getUnlockedIds().size(), 4u);
    EXPECT_TRUE(later.isUnlocked("grp.xjChlWeird"));
}

TEST_F(Achievements, AStoredListThatIsNotAnArrayOfStringsGivesOnlyItsStrings) {
    struct Case {
        const char* text;
        std::size_t unlocked;
    };
    // Broken JSON and an object give nothing; an array keeps only its string members, here one.
    for (const Case& c :
         {Case{"{", 0}, Case{R"({"grp.xjrate":1})", 0}, Case{R"([1, "grp.xjrate", null])", 1}, Case{"", 0}}) {
        SCOPED_TRACE(c.text);
        store()->setStringForKey(XJAchievementManager::kStoreKey, c.text);
        XJAchievementManager manager;
        EXPECT_EQ(manager.getUnlockedIds().size(), c.unlocked);
    }
}

TEST_F(Achievements, EverySaveOfTheStatisticsRunsTheCheck) {
    // With the manager registered, adding a match to the statistics runs its check at once.
    ExternalService::getInstance()->achievementManager = std::make_shared<XJAchievementManager>();
    GameState::MatchResult match;
    match.score = 3200;
    stats().addOfflineMatch(match);
    // 3200 points reaches the 1000 and 3000 rungs.
    EXPECT_EQ(center->reported, (Ids{"grp.xj1000points", "grp.xj3000points"}));
    // A completed challenge forgets the last match, so its points count no more.
    center->reported.clear();
    // The challenge key weirdBalls earns grp.xjChlWeird.
    stats().addCompletedChallenge("weirdBalls");
    EXPECT_EQ(center->reported, Ids{"grp.xjChlWeird"});
}

TEST_F(Achievements, TheServicesListAfterSignInCountsAsUnlockedUntilTheNextSave) {
    auto manager = std::make_shared<XJAchievementManager>();
    ExternalService::getInstance()->achievementManager = manager;
    // Signing in makes the facade ask the service for its achievement list; the test answers that
    // request itself.
    ExternalService::getInstance()->onGameCenterLoginStateChanged(center.get(), center->local, {});
    ASSERT_EQ(center->achievementRequests.size(), 1u);
    varko::gamecenter::Achievement ten;
    ten.identifier = "grp.xj10games";
    ten.percentComplete = 100.0;
    // The reply marks grp.xj10games unlocked in the manager without writing the store.
    center->achievementRequests[0]({ten}, {});
    EXPECT_TRUE(manager->isUnlocked("grp.xj10games"));
    EXPECT_EQ(store()->getStringForKey(XJAchievementManager::kStoreKey), "") << "not saved by itself";
    Stats s;
    s.offlineGames = 10;
    stats() = s;
    manager->checkStats();
    EXPECT_EQ(center->reported, Ids{}) << "the service already has it";
    // The next confirmed submit saves the list, carrying the service's id alongside the new one.
    manager->submit("grp.xjwin5");
    EXPECT_EQ(store()->getStringForKey(XJAchievementManager::kStoreKey), R"(["grp.xj10games","grp.xjwin5"])");
}

}  // namespace
