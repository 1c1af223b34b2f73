// The quick match from the main menu to the results and back, with real taps on the real menu:
// the field menu, the match on the chosen field, the end of the clock, the results with one panel,
// a replay, the main-menu button, and the offline statistics of each finished match (and of none
// left through the pause menu); the score on the machine's own leaderboard and the interstitial
// asked for at every start. The tutorial handler beside it: no statistics, no results, no
// interstitial and the hand-back with false. quick_match_field.png, quick_match_play.png and
// quick_match_results.png show the screens along the way.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/files/UserDefault.h"
#include "game/flow/handlers/XJMatchHandlerLocal.h"
#include "game/flow/handlers/XJMatchHandlerTutorial.h"
#include "game/gui/GUIButton.h"
#include "game/match/control/XJPlayer.h"
#include "game/match/control/XJScoreModel.h"
#include "game/match/world/XJGame.h"
#include "game/menus/model/XJMenuGroup.h"
#include "game/menus/model/XJMenuItem.h"
#include "game/menus/nodes/XJMenuGroupNode.h"
#include "game/menus/nodes/XJMenuItemNode.h"
#include "game/presentation/XJImgLoaderScene.h"
#include "game/presentation/fields/XJGameplayScene.h"
#include "game/presentation/screens/XJResultsScene.h"
#include "game/services/XJLeaderboardManager.h"
#include "game/services/state/GameState.h"
#include "game/services/state/XJSettings.h"
#include "tests/game/flow/handlers/HandlerTestSupport.h"
#include "tests/support/RecordingAdProvider.h"
#include "tests/support/ScopedPrivateStore.h"
#include "varko/gamecenter/linux/LinuxGameCenterService.h"

namespace {

using dk::Vec2;

// A returning player on this machine: a store of the test's own in which the tutorial has been
// played (so the menu's quick match starts the match at once), the statistics from zero, and the
// machine's own game service signed in, with the leaderboards.
class QuickMatch : public handlertest::HandlerTest {
protected:
    void SetUp() override {
        HandlerTest::SetUp();
        if (HasFatalFailure()) return;
        store = std::make_unique<dk::test::ScopedPrivateStore>("quick-match");
        savedStats = GameState::getInstance()->stats;
        GameState::getInstance()->stats = GameState::GameStats();
        dk::UserDefault* values = dk::UserDefault::getInstance();
        // Rated already: the entries act at once, without the opinion question.
        values->setBoolForKey("xj_rated_v_1", true);
        values->setBoolForKey("tut", true);
        values->flush();

        auto* facade = ExternalService::getInstance();
        savedSettings = facade->settings;
        savedCenter = facade->gameCenterService;
        savedBoards = facade->leaderboardManager;
        auto settings = std::make_shared<XJSettings>(sounds->manager.get());
        settings->tutorialDone = true;
        facade->settings = settings;
        auto center = varko::gamecenter::LinuxGameCenterService::create();
        ASSERT_NE(center, nullptr);
        facade->gameCenterService = center;
        facade->leaderboardManager = std::make_shared<XJLeaderboardManager>();
        center->login(nullptr);
        run(0.1);
        ASSERT_TRUE(facade->isLoggedIn());
    }
    void TearDown() override {
        if (menu) {
            menu->localHandler = nullptr;
            menu->tutorialHandler = nullptr;
        }
        HandlerTest::TearDown();
        if (!store) return;  // nothing of the returning player was set up
        auto* facade = ExternalService::getInstance();
        facade->settings = savedSettings;
        facade->gameCenterService = savedCenter;
        facade->leaderboardManager = savedBoards;
        GameState::getInstance()->stats = savedStats;
        store.reset();
    }

    void tapNode(const dk::Node* node) {
        const dk::Size size = node->getContentSize();
        tap(node->convertNodeToWorld(Vec2(size.width / 2, size.height / 2)));
    }
    static XJMenuGroupNode* page(XJMenu* m) { return m ? m->getPages().front() : nullptr; }

    // Quick match: the field menu, opened over the main menu.
    XJMenu* openFieldMenu() {
        tapNode(page(menu->getMenu())->getItemNodes()[0]);
        run(0.8);
        return menu->getMenu()->getSubmenu();
    }
    // "classic", the first field, tapped (a second tap when the first only selected it); the
    // handler the menu started, or null.
    XJMatchHandlerLocal* playFirstField(XJMenu* fields) {
        tapNode(page(fields)->getItemNodes()[0]);
        run(0.1);
        if (!menu->localHandler) {
            run(0.6);
            tapNode(page(fields)->getItemNodes()[0]);
        }
        return menu->localHandler.get();
    }

    // Until the scene of that type runs (at most four seconds).
    template <class T>
    T* runUntil() {
        for (int i = 0; i < 256 && !runningAs<T>(); ++i) tick();
        return runningAs<T>();
    }

    // The clock runs out; the bonus offer, when one comes, is declined (the match then finishes).
    XJResultsScene* timeRunsOut(XJGameController& match) {
        match.clockTimerEnd();
        run(2.0);
        if (!runningAs<XJResultsScene>() && !runUntilShownResults(0.5)) match.finishGame();
        return runUntil<XJResultsScene>();
    }
    bool runUntilShownResults(double seconds) {
        for (double t = 0; t < seconds && !runningAs<XJResultsScene>(); t += kStep) tick();
        return runningAs<XJResultsScene>() != nullptr;
    }

    // The local player's score today on the leaderboard, read as the live ranking reads it; -1
    // when he has none there.
    int leaderboardScore(const std::string& leaderboardId) {
        struct Answer {
            bool given = false;
            bool failed = false;
            int score = -1;
        };
        auto answer = std::make_shared<Answer>();
        auto* facade = ExternalService::getInstance();
        const std::string local = facade->getPlayerId();
        facade->loadScores(leaderboardId, {},
                           [answer, local](std::vector<XJLeaderboardManager::ScoreInfo> list, bool failed) {
                               answer->given = true;
                               answer->failed = failed;
                               for (const auto& entry : list) {
                                   if (entry.playerId == local) answer->score = entry.score;
                               }
                           });
        for (int i = 0; i < 32 && !answer->given; ++i) tick();
        EXPECT_TRUE(answer->given);
        EXPECT_FALSE(answer->failed);
        return answer->score;
    }

    const GameState::GameStats& stats() const { return GameState::getInstance()->stats; }

    std::unique_ptr<dk::test::ScopedPrivateStore> store;
    GameState::GameStats savedStats;
    std::shared_ptr<XJSettings> savedSettings;
    std::shared_ptr<varko::gamecenter::GameCenterService> savedCenter;
    std::shared_ptr<XJLeaderboardManager> savedBoards;
};

TEST_F(QuickMatch, FromTheMenuThroughTheFieldMenuToTheResultsAndBackToTheTop) {
    const int gamesBefore = stats().offlineGames;

    // Quick match: the field menu opens over the main menu.
    XJMenu* fields = openFieldMenu();
    ASSERT_NE(fields, nullptr);
    EXPECT_EQ(analytics->count("menu_quickMatch"), 1);
    ASSERT_TRUE(tick().writePng("quick_match_field.png"));

    ASSERT_NE(playFirstField(fields), nullptr);
    auto match = menu->localHandler->controller;
    ASSERT_NE(match, nullptr);
    EXPECT_EQ(match->getGame()->getContext()->model.field.key, "classic");
    EXPECT_EQ(match->getMode(), XJMatchMode::local);
    ASSERT_TRUE(runUntilShown(match->getScene()));
    run(4.0);  // the countdown, then play
    ASSERT_TRUE(tick().writePng("quick_match_play.png"));

    XJResultsScene* results = timeRunsOut(*match);
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results->getPanels().size(), 1u);
    EXPECT_EQ(stats().offlineGames, gamesBefore + 1);
    EXPECT_EQ(stats().lastMatch.opponentScore, -1);
    EXPECT_EQ(stats().lastMatch.score, match->getLocalPlayer()->getScoreModel()->getScore());
    run(2.0);  // the panel's entrance
    ASSERT_TRUE(tick().writePng("quick_match_results.png"));

    // Play again: a new match on the same field, counted once more when it ends.
    tapNode(results->getFooterButtons()[0]);
    ASSERT_NE(menu->localHandler->controller, match);
    match = menu->localHandler->controller;
    ASSERT_TRUE(runUntilShown(match->getScene()));
    run(1.0);
    results = timeRunsOut(*match);
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(stats().offlineGames, gamesBefore + 2);
    run(1.0);

    // Main menu: nothing recorded again, the top level of the menu.
    tapNode(results->getFooterButtons()[1]);
    ASSERT_TRUE(runUntilShown(menu.get()));
    EXPECT_EQ(stats().offlineGames, gamesBefore + 2);
    EXPECT_EQ(menu->getMenu()->getSubmenu(), nullptr);
    EXPECT_EQ(analytics->count("field_selected field_type=classic"), 2);
}

TEST_F(QuickMatch, EachFinishedQuickMatchPutsTheScoreOfTheStatisticsOnTheFieldsLeaderboard) {
    ASSERT_EQ(leaderboardScore(XJLeaderboardManager::kClassicLeaderboard), -1) << "a fresh leaderboard";
    XJMenu* fields = openFieldMenu();
    ASSERT_NE(fields, nullptr);
    XJMatchHandlerLocal* handler = playFirstField(fields);
    ASSERT_NE(handler, nullptr);

    // The first match ends on 37, the replay on 52: the leaderboard follows the best of both.
    for (const int score : {37, 52}) {
        SCOPED_TRACE(score);
        auto match = handler->controller;
        ASSERT_NE(match, nullptr);
        ASSERT_TRUE(runUntilShown(match->getScene()));
        run(4.0);  // the countdown, then play
        match->getLocalPlayer()->getScoreModel()->setScore(score);
        XJResultsScene* results = timeRunsOut(*match);
        ASSERT_NE(results, nullptr);
        run(0.5);
        EXPECT_EQ(stats().lastMatch.score, score);
        EXPECT_EQ(stats().offlineBestScore, score);
        EXPECT_EQ(leaderboardScore(XJLeaderboardManager::kClassicLeaderboard), stats().lastMatch.score);
        if (score == 37) tapNode(results->getFooterButtons()[0]);  // play again
    }
    EXPECT_EQ(stats().offlineGames, 2);
    EXPECT_EQ(leaderboardScore(XJLeaderboardManager::kStreetLeaderboard), -1) << "only the field played";
}

TEST_F(QuickMatch, AQuickMatchAsksForAnInterstitialAtEveryStartAndReplayAndTheTutorialNever) {
    dk::test::ScopedRecordingAdProvider ads;
    using Interstitial = AdProvider::Interstitial;

    // The start waits for the ad's answer before the match is built.
    ads->answerAtOnce = false;
    XJMenu* fields = openFieldMenu();
    ASSERT_NE(fields, nullptr);
    XJMatchHandlerLocal* handler = playFirstField(fields);
    ASSERT_NE(handler, nullptr);
    ASSERT_EQ(ads->requests.size(), 1u);
    EXPECT_EQ(ads->requests[0].kind, Interstitial::general);
    EXPECT_EQ(ads->requests[0].context, handler->context);
    EXPECT_EQ(handler->controller, nullptr) << "no match before the ad has answered";
    ads->answerAtOnce = true;
    ads->requests[0].callback(true);
    ASSERT_NE(handler->controller, nullptr);

    // The end asks once before the results; the replay asks again, for its new match.
    ASSERT_TRUE(runUntilShown(handler->controller->getScene()));
    run(1.0);
    XJResultsScene* results = timeRunsOut(*handler->controller);
    ASSERT_NE(results, nullptr);
    ASSERT_EQ(ads->requests.size(), 2u);
    run(1.0);
    tapNode(results->getFooterButtons()[0]);  // play again
    ASSERT_EQ(ads->requests.size(), 3u);
    EXPECT_EQ(ads->requests[2].kind, Interstitial::general);
    EXPECT_EQ(ads->requests[2].context, handler->context);
    EXPECT_NE(ads->requests[2].context, ads->requests[0].context) << "a new match";
    ASSERT_TRUE(runUntilShown(handler->controller->getScene()));
    run(1.0);
    ASSERT_NE(timeRunsOut(*handler->controller), nullptr);
    EXPECT_EQ(ads->requests.size(), 4u);
    run(1.0);

    // The tutorial, started and left, asks for none.
    ads->requests.clear();
    auto tutorial = makeHandler<XJMatchHandlerTutorial>(configurationFor("classic"));
    tutorial->run();
    ASSERT_NE(tutorial->controller, nullptr);
    ASSERT_TRUE(runUntilShown(tutorial->controller->getScene()));
    tutorial->onGameEnded(true);
    ASSERT_TRUE(runUntilShown(menu.get()));
    EXPECT_TRUE(ads->requests.empty());
}

TEST_F(QuickMatch, AMatchLeftThroughThePauseMenuRecordsNothing) {
    const int gamesBefore = stats().offlineGames;
    openSubmenu();
    auto handler = makeHandler<XJMatchHandlerLocal>(configurationFor("street"));
    handler->run();
    ASSERT_NE(handler->controller, nullptr);
    ASSERT_TRUE(runUntilShown(handler->controller->getScene()));
    run(4.0);
    handler->controller->showPauseMenu();
    run(0.5);
    XJAlert* pause = topAlert();
    ASSERT_NE(pause, nullptr);
    ASSERT_EQ(pause->getButtons().size(), 2u);
    tapNode(pause->getButtons().at(1));  // "Exit"
    ASSERT_TRUE(runUntilShown(menu.get()));
    EXPECT_EQ(stats().offlineGames, gamesBefore);
    EXPECT_EQ(menu->getMenu()->getSubmenu(), nullptr);
    EXPECT_EQ(analytics->count("screen screen_results"), 0);
}

TEST_F(QuickMatch, TheTutorialRecordsNothingShowsNoResultsAndHandsBackFalse) {
    for (const bool finished : {true, false}) {
        SCOPED_TRACE(finished);
        const int gamesBefore = stats().offlineGames;
        auto handler = makeHandler<XJMatchHandlerTutorial>(configurationFor("classic"));
        handler->run();
        ASSERT_NE(handler->controller, nullptr);
        EXPECT_EQ(handler->controller->getMode(), XJMatchMode::tutorial);
        EXPECT_TRUE(handler->context->model.tutorial);
        EXPECT_NE(handler->controller->getTutorial(), nullptr);
        std::vector<bool> answers;
        handler->onFinished = [&answers](bool done, std::shared_ptr<XJGameController>) { answers.push_back(done); };
        ASSERT_TRUE(runUntilShown(handler->controller->getScene()));

        handler->onGameEnded(finished);
        EXPECT_NE(runUntil<XJImgLoaderScene>(), nullptr);
        run(0.5);
        EXPECT_EQ(answers, std::vector<bool>{false});
        EXPECT_EQ(stats().offlineGames, gamesBefore);
        EXPECT_EQ(analytics->count("screen screen_results"), 0);
        GUIUtilities::transitionScene(menu.get(), true);
        ASSERT_TRUE(runUntilShown(menu.get()));
    }
}

TEST_F(QuickMatch, ATutorialWithoutHandBackReturnsStraightToTheMenu) {
    openSubmenu();
    auto handler = makeHandler<XJMatchHandlerTutorial>(configurationFor("classic"));
    handler->run();
    ASSERT_TRUE(runUntilShown(handler->controller->getScene()));
    handler->controller->stopGame();
    ASSERT_TRUE(runUntilShown(menu.get()));
    EXPECT_NE(menu->getMenu()->getSubmenu(), nullptr) << "a tutorial leaves the submenu open";
    EXPECT_EQ(analytics->count("screen screen_results"), 0);
}

}  // namespace
