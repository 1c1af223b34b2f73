// The quick match from the main menu to the results and back, with real taps on the real menu:
// the field menu, the match on the chosen field, the end of the clock, the results with one panel,
// a replay, the main-menu button, and the offline statistics of each finished match (and of none
// left through the pause menu). The tutorial handler beside it: no statistics, no results, and
// the hand-back with false. quick_match_field.png, quick_match_play.png and quick_match_results.png
// show the screens along the way.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/files/UserDefault.h"
#include "game/app/GameState.h"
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
#include "tests/game/flow/handlers/HandlerTestSupport.h"

namespace {

using dk::Vec2;

class QuickMatch : public handlertest::HandlerTest {
protected:
    void SetUp() override {
        HandlerTest::SetUp();
        if (HasFatalFailure()) return;
        savedStats = GameState::getInstance()->stats;
        // Rated already: the entries act at once, without the opinion question.
        dk::UserDefault::getInstance()->setBoolForKey("xj_rated_v_1", true);
    }
    void TearDown() override {
        dk::UserDefault::getInstance()->setBoolForKey("xj_rated_v_1", false);
        menu->localHandler = nullptr;
        menu->tutorialHandler = nullptr;
        HandlerTest::TearDown();
        GameState::getInstance()->stats = savedStats;
        GameState::getInstance()->stats.save();
    }

    void tapNode(const dk::Node* node) {
        const dk::Size size = node->getContentSize();
        tap(node->convertNodeToWorld(Vec2(size.width / 2, size.height / 2)));
    }
    static XJMenuGroupNode* page(XJMenu* m) { return m ? m->getPages().front() : nullptr; }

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

    const GameState::GameStats& stats() const { return GameState::getInstance()->stats; }

    GameState::GameStats savedStats;
};

TEST_F(QuickMatch, FromTheMenuThroughTheFieldMenuToTheResultsAndBackToTheTop) {
    const int gamesBefore = stats().offlineGames;

    // Quick match: the field menu opens over the main menu.
    tapNode(page(menu->getMenu())->getItemNodes()[0]);
    run(0.8);
    XJMenu* fields = menu->getMenu()->getSubmenu();
    ASSERT_NE(fields, nullptr);
    EXPECT_EQ(analytics->count("menu_quickMatch"), 1);
    ASSERT_TRUE(tick().writePng("quick_match_field.png"));

    // "classic", the first field, tapped (a second tap when the first only selected it).
    tapNode(page(fields)->getItemNodes()[0]);
    run(0.1);
    if (!menu->localHandler) {
        run(0.6);
        tapNode(page(fields)->getItemNodes()[0]);
    }
    ASSERT_NE(menu->localHandler, nullptr);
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
