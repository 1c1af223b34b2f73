// The platform facade: without a game service nobody is signed in and reports are refused at once;
// a rewarded video is granted at once; with a scripted game service, the player's identity and the
// leaderboard scores the live ranking loads.
#include "game/services/ExternalService.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/services/XJLeaderboardManager.h"
#include "tests/support/ScriptedGameCenter.h"

using ScoreInfo = XJLeaderboardManager::ScoreInfo;
using Entries = std::vector<ScoreInfo>;

TEST(ExternalService, OneInstanceWithItsLeaderboards) {
    // Every call returns the same pointer, so all tests in this file share one facade and its
    // state.
    ExternalService* service = ExternalService::getInstance();
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(ExternalService::getInstance(), service);
    ASSERT_NE(service->leaderboardManager, nullptr);
    // Leaderboard index 1 maps to this id.
    EXPECT_EQ(service->leaderboardManager->getLeaderboardId(1), "grp.xj_street_ldb");
    EXPECT_FALSE(service->isLoggedIn());
    // Nobody signed in and no language file read: the key of the guest's name, upper-cased.
    EXPECT_EQ(service->getPlayerAlias(), "GUEST");
}

TEST(ExternalService, ReportsAreRefusedAtOnceWhileNobodyIsSignedIn) {
    std::vector<bool> answers;
    // The score is larger than 32 bits. While nobody is signed in, the facade refuses it before
    // reaching the service.
    ExternalService::getInstance()->submitScore("grp.xj_storm_ldb", 5000000000LL,
                                                [&](bool ok) { answers.push_back(ok); });
    ExternalService::getInstance()->submitAchievement("grp.xj10games", [&](bool ok) { answers.push_back(ok); });
    EXPECT_EQ(answers, (std::vector<bool>{false, false})) << "before the calls return";
    // An empty callback is not called.
    ExternalService::getInstance()->submitScore("grp.xj_storm_ldb", 1, nullptr);
    ExternalService::getInstance()->submitAchievement("grp.xj10games", nullptr);

    dk::test::ScopedGameCenter center;
    // A service is present, but its player is not authenticated, so reports are refused just as
    // when there is no service.
    center->local.isAuthenticated = false;
    ExternalService::getInstance()->submitScore("grp.xj_storm_ldb", 7, [&](bool ok) { answers.push_back(ok); });
    ExternalService::getInstance()->submitAchievement("grp.xj10games", [&](bool ok) { answers.push_back(ok); });
    EXPECT_EQ(answers.size(), 4u);
    EXPECT_FALSE(answers[2] || answers[3]);
    EXPECT_TRUE(center->reportedScores.empty()) << "the service is not asked";
    EXPECT_TRUE(center->reportedAchievements.empty());
}

TEST(ExternalService, ARewardedVideoIsGrantedBeforeTheCallReturns) {
    int granted = 0;
    // Adding 100 for a refusal would make a refused grant, or a second grant, visible in the
    // total. The expected total of 1 means exactly one grant.
    ExternalService::getInstance()->showRewardedVideo(false, [&](bool ok) { granted += ok ? 1 : 100; });
    EXPECT_EQ(granted, 1);
    ExternalService::getInstance()->showRewardedVideo(true, nullptr);
}

namespace {

// Every answer of one loadScores call.
struct Answers {
    // The two vectors grow together, one element per answer, so index i of each belongs to the
    // same call.
    std::vector<Entries> lists;
    std::vector<bool> failures;
    ExternalService::ScoresCallback callback() {
        return [this](Entries list, bool failed) {
            lists.push_back(std::move(list));
            failures.push_back(failed);
        };
    }
};

}  // namespace

TEST(ExternalService, TheSignedInPlayerComesFromTheGameService) {
    ExternalService* service = ExternalService::getInstance();
    dk::test::ScopedGameCenter center;
    // The scripted service's local player is authenticated by default as G:local with the alias
    // Lucia.
    EXPECT_TRUE(service->isLoggedIn());
    EXPECT_EQ(service->getPlayerId(), "G:local");
    EXPECT_EQ(service->getPlayerAlias(), "Lucia");

    // An empty alias is the guest's; the id stays.
    center->local.alias.clear();
    EXPECT_EQ(service->getPlayerAlias(), "GUEST");
    EXPECT_EQ(service->getPlayerId(), "G:local");

    // Not authenticated: neither id nor alias.
    center->local.alias = "Lucia";
    center->local.isAuthenticated = false;
    EXPECT_FALSE(service->isLoggedIn());
    EXPECT_EQ(service->getPlayerId(), "");
    EXPECT_EQ(service->getPlayerAlias(), "GUEST");
}

TEST(ExternalService, ScoresAreRefusedAtOnceWhileNobodyIsSignedIn) {
    Answers answers;
    // While nobody is signed in, the answer arrives before the call returns: an empty list marked
    // as failed.
    ExternalService::getInstance()->loadScores("grp.xj_classic_ldb", {}, answers.callback());
    ASSERT_EQ(answers.lists.size(), 1u) << "before the call returns";
    EXPECT_TRUE(answers.lists[0].empty());
    EXPECT_TRUE(answers.failures[0]);
    ExternalService::getInstance()->loadScores("grp.xj_classic_ldb", {}, nullptr);

    dk::test::ScopedGameCenter center;
    center->local.isAuthenticated = false;
    // Authentication is checked before any query is built, so the service records no query.
    ExternalService::getInstance()->loadScores("grp.xj_classic_ldb", {}, answers.callback());
    EXPECT_EQ(answers.lists.size(), 2u);
    EXPECT_TRUE(center->queries.empty()) << "the service is not asked";
}

TEST(ExternalService, ScoresLoadTodaysTopTenWithTheirPlayersNames) {
    using dk::test::ScriptedGameCenter;
    dk::test::ScopedGameCenter center;
    center->scores = {ScriptedGameCenter::score("G:ann", 9000, 1), ScriptedGameCenter::score("G:bo", 5000000000LL, 2),
                      ScriptedGameCenter::score("G:cy", 700, 3)};
    center->names = {{"G:ann", "Ann"}, {"G:bo", "Bo"}, {"G:cy", "Cy"}, {"G:local", "Lucia"}};
    center->localPlayerScore = ScriptedGameCenter::score("G:local", 120, 57);

    Answers answers;
    ExternalService::getInstance()->loadScores("grp.xj_street_ldb", {}, answers.callback());
    EXPECT_TRUE(answers.lists.empty()) << "the service answers later";
    ASSERT_EQ(center->queries.size(), 1u);
    const auto& query = center->queries[0];
    EXPECT_EQ(query.leaderboardID, "grp.xj_street_ldb");
    EXPECT_TRUE(query.playerIDs.empty());
    // Scope 0 for time and 0 for players mean today and all players. Location 1 with length 10
    // asks for ranks 1 to 10.
    EXPECT_EQ(query.timeScope, 0) << "today";
    EXPECT_EQ(query.playerScope, 0) << "all players";
    EXPECT_EQ(query.rangeLocation, 1);
    EXPECT_EQ(query.rangeLength, 10);
    center->answerAll();
    ASSERT_EQ(center->playerRequests.size(), 1u);
    // After the scores come back, the facade asks for the names of exactly the page's players, in
    // page order.
    EXPECT_EQ(center->playerRequests[0], (std::vector<std::string>{"G:ann", "G:bo", "G:cy"}));

    // Ranks count from 0 here; a value past 32 bits is held at the largest one; the local player's
    // own score follows the page with his alias from the facade.
    ASSERT_EQ(answers.lists.size(), 1u);
    EXPECT_FALSE(answers.failures[0]);
    EXPECT_EQ(answers.lists[0],
              (Entries{{"G:ann", "Ann", 9000, 0},
                       {"G:bo", "Bo", 2147483647, 1},
                       {"G:cy", "Cy", 700, 2},
                       {"G:local", "Lucia", 120, 56}}));

    // On the page himself: no extra entry.
    center->scores.push_back(ScriptedGameCenter::score("G:local", 120, 4));
    // The given player ids are passed to the query unchanged.
    ExternalService::getInstance()->loadScores("grp.xj_street_ldb", {"G:cy", "G:local"}, answers.callback());
    EXPECT_EQ(center->queries.back().playerIDs, (std::vector<std::string>{"G:cy", "G:local"}));
    center->answerAll();
    ASSERT_EQ(answers.lists.size(), 2u);
    EXPECT_EQ(answers.lists[1].size(), 4u);
    // The local player's score on the page has service rank 4, which becomes 3. No second copy of
    // it is appended, so the list still has four entries.
    EXPECT_EQ(answers.lists[1].back(), (ScoreInfo{"G:local", "Lucia", 120, 3}));
}

TEST(ExternalService, AScoreWhosePlayerIsNotAnsweredIsLeftOut) {
    // The service knows no name for the second player: the third keeps his own name rather than
    // taking the second one's place.
    using dk::test::ScriptedGameCenter;
    dk::test::ScopedGameCenter center;
    // Ranks come from the service's rank minus one, not from list position. That is why Cy stays
    // at rank 2 after G:gone is dropped.
    center->scores = {ScriptedGameCenter::score("G:ann", 900, 1), ScriptedGameCenter::score("G:gone", 800, 2),
                      ScriptedGameCenter::score("G:cy", 700, 3)};
    center->names = {{"G:ann", "Ann"}, {"G:cy", "Cy"}};
    Answers answers;
    ExternalService::getInstance()->loadScores("grp.xj_classic_ldb", {}, answers.callback());
    center->answerAll();
    ASSERT_EQ(answers.lists.size(), 1u);
    EXPECT_EQ(answers.lists[0], (Entries{{"G:ann", "Ann", 900, 0}, {"G:cy", "Cy", 700, 2}}));
}

TEST(ExternalService, AServiceErrorAnswersAnEmptyFailedList) {
    using dk::test::ScriptedGameCenter;
    const struct {
        const char* what;
        varko::gamecenter::GameCenterService::Error scores, players;
    } cases[] = {
        {"scores", {7, "offline"}, {}},
        {"scores, code 0 with a message", {0, "odd"}, {}},
        {"players", {}, {3, "no players"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dk::test::ScopedGameCenter center;
        center->scores = {ScriptedGameCenter::score("G:ann", 900, 1)};
        center->names = {{"G:ann", "Ann"}};
        center->scoresError = c.scores;
        center->playersError = c.players;
        Answers answers;
        ExternalService::getInstance()->loadScores("grp.xj_classic_ldb", {}, answers.callback());
        // An error in either the score load or the name load gives one answer: an empty list
        // marked as failed.
        center->answerAll();
        ASSERT_EQ(answers.lists.size(), 1u);
        EXPECT_TRUE(answers.lists[0].empty());
        EXPECT_TRUE(answers.failures[0]);
    }
}
