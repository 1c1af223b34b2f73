// The match handler with real scenes and a real controller on the classic field: the analytics of
// every start, a controller that cannot be built, the verdict sounds of the online modes, the
// challenge verdict, leaving for the menu or for whoever started a tutorial, the error alert, a
// replay from inside the controller's own callback, and callbacks that outlive their handler.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game/match/control/XJPlayer.h"
#include "game/match/support/XJTextKeys.h"
#include "game/match/support/XJUtilities.h"
#include "game/match/world/XJGame.h"
#include "game/presentation/XJImgLoaderScene.h"
#include "game/presentation/fields/XJGameplayScene.h"
#include "game/presentation/hud/XJHUD.h"
#include "game/presentation/screens/XJResultsScene.h"
#include "game/presentation/screens/XJVersusScene.h"
#include "game/services/XJAchievementManager.h"
#include "tests/game/flow/handlers/HandlerTestSupport.h"
#include "tests/game/match/OverTheOverlay.h"

namespace {

using handlertest::ScriptedHandler;

// Fixture for the match-handler tests. It builds on the shared HandlerTest fixture, whose
// makeHandler, analytics, sounds, menu, handlers and run helpers every test below uses.
class MatchHandlerScreens : public handlertest::HandlerTest {
protected:
    // Builds a handler for the named field's configuration and mode, then runs it at once, so the
    // returned handler already holds its context and controller. The field defaults to "classic",
    // the layout every test here plays on.
    std::shared_ptr<ScriptedHandler> startMatch(XJMatchMode mode, const std::string& field = "classic") {
        auto handler = makeHandler(configurationFor(field), mode);
        handler->run();
        return handler;
    }
    // Counts the analytics entries for a field selection by appending the key to "field_type=".
    // For example, "classic" counts "field_selected field_type=classic".
    long fieldSelected(const std::string& key) const { return analytics->count("field_selected field_type=" + key); }
};

// Checks that a local start logs the field and makes exactly one player, the local one. It also
// checks that a replay replaces both the context and the controller instead of reusing them.
TEST_F(MatchHandlerScreens, EveryStartLogsTheFieldAndBuildsAFreshContextAndController) {
    auto handler = startMatch(XJMatchMode::local);
    ASSERT_NE(handler->controller, nullptr);
    EXPECT_EQ(fieldSelected("classic"), 1);
    // Waits until the controller's scene is on screen before replaying, as the results scene's
    // button would only be reached from a shown match.
    ASSERT_TRUE(runUntilShown(handler->controller->getScene()));
    const auto firstContext = handler->context;
    // A weak pointer watches the first controller without keeping it alive, so its release can be
    // seen after the replay.
    const std::weak_ptr<XJGameController> first = handler->controller;
    EXPECT_EQ(handler->context->players.size(), 1u);
    EXPECT_EQ(handler->context->players[0], handler->localPlayer);

    // The results scene's play-again button reaches the handler through the controller.
    handler->controller->onReplayRequest();
    // The replay runs the handler a second time, which logs the field again, so the count goes
    // from 1 to 2.
    EXPECT_EQ(handler->runs, 2);
    EXPECT_EQ(fieldSelected("classic"), 2);
    EXPECT_NE(handler->context, firstContext);
    EXPECT_NE(handler->controller, first.lock());
    EXPECT_FALSE(first.expired()) << "the replaced controller outlives the callback it was called from";
    // A tenth of a second of frames is enough for the deferred release of the replaced controller.
    run(0.1);
    EXPECT_TRUE(first.expired()) << "and goes on a later frame";
    EXPECT_EQ(handler->context->players.size(), 1u);
}

// The load is expected to fail partway. The handler prints the reason and keeps the partial
// controller with no hooks attached. Within 1.5 s it returns to the menu with an error alert
// attached to the menu scene.
TEST_F(MatchHandlerScreens, AControllerThatCannotBeBuiltIsReportedAndThePlayerGoesBackToTheMenu) {
    // A moving hoop on a layout without the hoop: the controller refuses it after it has begun to
    // put its field on screen.
    auto broken = XJGameItemField::create("broken", "classic", "fld_classic.png", false);
    // Asking for a moving hoop is what makes this field's load fail.
    broken->field.hoopInMotion = true;
    auto configuration = std::make_shared<XJGameConfiguration>();
    configuration->fieldItem = broken;
    auto handler = makeHandler(configuration, XJMatchMode::local);

    // Stdout is captured around run() because the failure is reported only as a printed line,
    // which is then searched for the prefix.
    testing::internal::CaptureStdout();
    handler->run();
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string prefix = "Exception loading game: ";
    const auto at = out.find(prefix);
    ASSERT_NE(at, std::string::npos) << out;
    // Everything after the prefix counts as the reason. It must name SBBasketHoop and hold no
    // newline, not even a trailing one.
    const std::string reason = out.substr(at + prefix.size());
    EXPECT_NE(reason.find("SBBasketHoop"), std::string::npos) << "the reason follows: " << reason;
    EXPECT_EQ(reason.find('\n'), std::string::npos) << "and no newline";

    ASSERT_NE(handler->controller, nullptr) << "the partly built controller is kept";
    // All three hooks test false, so the failed controller has no way back into the handler.
    EXPECT_FALSE(handler->controller->onGameEnded);
    EXPECT_FALSE(handler->controller->onReplayRequest);
    EXPECT_FALSE(handler->controller->onBallScored);

    run(1.5);
    EXPECT_EQ(_director->getRunningScene(), menu.get()) << "back at the menu, not on a half-built field";
    XJAlert* alert = topAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->getTitle(), "ERROR");
    EXPECT_EQ(alert->getMessage(), XJUtilities::localize(XJTextKeys::game_load_failed));
    EXPECT_EQ(alert->getParent(), menu.get());
}

// Repeats the load failure through the world's scale. Each ptm below 1, near 0 as well as near 1,
// must end in the same menu alert in online mode.
TEST_F(MatchHandlerScreens, AWorldThatCannotMakeItsHoopGoesBackToTheMenuInsteadOfCrashing) {
    // Below one point per metre the world makes no body at all; the net and the basket would hang
    // from a hoop that does not exist.
    for (const float ptm : {0.5f, 0.001f, 0.999f}) {
        SCOPED_TRACE(ptm);
        auto handler = makeHandler(configurationFor("classic"), XJMatchMode::online);
        // alterContext changes the context that run builds, setting only the scale and leaving the
        // rest of a normal start.
        handler->alterContext = [ptm](XJGameContext& context) { context.model.ptm = ptm; };
        testing::internal::CaptureStdout();
        handler->run();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("Exception loading game: "), std::string::npos) << out;
        EXPECT_FALSE(handler->controller->onGameEnded) << "the half-built match is never played";
        run(1.5);
        EXPECT_EQ(_director->getRunningScene(), menu.get());
        XJAlert* alert = topAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->getMessage(), XJUtilities::localize(XJTextKeys::game_load_failed));
        // Closing the alert and running half a second clears the menu before the next value, so
        // topAlert finds the new alert and not a stale one.
        alert->close(false, -1);
        run(0.5);
    }
}

// Sets the winner flags directly and checks which verdict sound plays as the results appear. The
// table expects win, lose and tie for online, onlineSubstitute and computer; with both flags
// false, computer gets tie. It expects no verdict sound for local, challenge and tutorial.
TEST_F(MatchHandlerScreens, TheOnlineModesSoundTheVerdictByTheWinnerFlags) {
    struct Case {
        XJMatchMode mode;
        bool localWins, opponentWins;
        std::vector<std::string> sounds;
    };
    const Case cases[] = {
        {XJMatchMode::online, true, false, {"win"}},    {XJMatchMode::onlineSubstitute, false, true, {"lose"}},
        {XJMatchMode::computer, false, false, {"tie"}}, {XJMatchMode::local, true, false, {}},
        {XJMatchMode::challenge, true, false, {}},      {XJMatchMode::tutorial, true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        auto handler = makeHandler(configurationFor("classic"), c.mode);
        // A remote peer is added so the game has an opponent player to flag. Both players are
        // asserted to exist before their flags are set.
        handler->extraPlayers.push_back([] { return matchtest::basketballPlayerModel("peer", XJPlayerKind::remote); });
        handler->run();
        ASSERT_NE(handler->controller, nullptr);
        auto game = handler->controller->getGame();
        ASSERT_NE(game->getLocalPlayer(), nullptr);
        ASSERT_NE(game->getOpponentPlayer(), nullptr);
        game->getLocalPlayer()->setWinner(c.localWins);
        game->getOpponentPlayer()->setWinner(c.opponentWins);
        // Clearing the recorded calls drops the sounds of the start, so only what plays after exit
        // is compared.
        sounds->player->calls.clear();

        handler->exit(true);
        auto* results = runningAs<XJResultsScene>();
        // Ticks at most 64 frames while waiting for the results scene. If it never comes, the
        // assertion fails instead of looping forever.
        for (int i = 0; i < 64 && !results; ++i) {
            tick();
            results = runningAs<XJResultsScene>();
        }
        ASSERT_NE(results, nullptr) << "the results follow at once";
        std::vector<std::string> played = sounds->effects();
        // Keeps only the three verdict sounds, so other effects of the results scene do not affect
        // the comparison. An empty vector means no verdict was played.
        played.erase(std::remove_if(played.begin(), played.end(),
                                    [](const std::string& s) { return s != "win" && s != "lose" && s != "tie"; }),
                     played.end());
        EXPECT_EQ(played, c.sounds);
        // Stops the match and returns to the menu, so the next case starts from the same running
        // scene.
        handler->controller->stopGame();
        GUIUtilities::transitionScene(menu.get(), true);
        ASSERT_TRUE(runUntilShown(menu.get()));
    }
}

// Ending a challenge shows a results scene with a verdict label. It also logs exactly one
// challenge_finished event, with classic_met=NO.
TEST_F(MatchHandlerScreens, AChallengeEndsOnItsVerdictAndLogsIt) {
    auto handler = startMatch(XJMatchMode::challenge);
    handler->exit(true);
    auto* results = runningAs<XJResultsScene>();
    for (int i = 0; i < 64 && !results; ++i) {
        tick();
        results = runningAs<XJResultsScene>();
    }
    ASSERT_NE(results, nullptr);
    EXPECT_NE(results->getVerdictLabel(), nullptr);
    EXPECT_EQ(analytics->count("challenge_finished classic_met=NO"), 1);
}

// After exit(false), the submenu opened beforehand is closed for local and computer but stays open
// for challenge and tutorial.
TEST_F(MatchHandlerScreens, LeavingForTheMenuClosesTheSubmenuInTheMatchModesOnly) {
    for (XJMatchMode mode :
         {XJMatchMode::local, XJMatchMode::computer, XJMatchMode::challenge, XJMatchMode::tutorial}) {
        SCOPED_TRACE(static_cast<int>(mode));
        openSubmenu();
        auto handler = startMatch(mode);
        ASSERT_TRUE(runUntilShown(handler->controller->getScene()));
        handler->exit(false);
        ASSERT_TRUE(runUntilShown(menu.get()));
        const bool closes = mode == XJMatchMode::local || mode == XJMatchMode::computer;
        EXPECT_EQ(menu->getMenu()->getSubmenu() == nullptr, closes);
        // Closes any submenu that stayed open, so each mode starts from the same state after
        // openSubmenu.
        if (menu->getMenu()->getSubmenu()) menu->getMenu()->closeSubmenu(false);
        run(0.5);
    }
}

// A tutorial's end calls onFinished exactly once, with finished false and the handler's
// controller, but only after a delay during which the loading picture shows. The submenu stays
// open and no results screen is logged.
TEST_F(MatchHandlerScreens, ALeftTutorialHandsBackAfterTheLoadingPictureWithTheSubmenuOpen) {
    openSubmenu();
    auto handler = startMatch(XJMatchMode::tutorial);
    ASSERT_TRUE(runUntilShown(handler->controller->getScene()));
    std::vector<std::pair<bool, XJGameController*>> calls;
    // Records each call so both the count and the arguments of the hand-back can be checked.
    handler->onFinished = [&calls](bool finished, std::shared_ptr<XJGameController> controller) {
        calls.emplace_back(finished, controller.get());
    };
    sounds->player->calls.clear();
    handler->controller->stopGame();  // the tutorial's own end reaches exit through the hook

    ASSERT_TRUE(calls.empty());
    // At 0.32 s the hand-back has not yet happened; at 0.42 s it has. Together these bracket the
    // expected delay of 0.35 s.
    run(0.32);
    EXPECT_NE(runningAs<XJImgLoaderScene>(), nullptr) << "the loading picture shows meanwhile";
    EXPECT_TRUE(calls.empty());
    run(0.1);
    ASSERT_EQ(calls.size(), 1u) << "0.35 s after the exit";
    EXPECT_FALSE(calls[0].first);
    // The controller handed back is the very one the handler still holds.
    EXPECT_EQ(calls[0].second, handler->controller.get());
    EXPECT_NE(menu->getMenu()->getSubmenu(), nullptr) << "the submenu stays open";
    EXPECT_EQ(analytics->count("screen screen_results"), 0);
}

// If the handler is released before the delayed hand-back fires, onFinished is never called, even
// after 0.6 s, well past the delay.
TEST_F(MatchHandlerScreens, ATutorialHandBackNeverReachesAReleasedHandler) {
    auto handler = startMatch(XJMatchMode::tutorial);
    int calls = 0;
    handler->onFinished = [&calls](bool, std::shared_ptr<XJGameController>) { ++calls; };
    handler->exit(false);
    // The fixture's handler list also holds a reference, so it is cleared before reset() to really
    // release the handler.
    handlers.clear();
    handler.reset();
    run(0.6);
    EXPECT_EQ(calls, 0);
}

// With the handler released, the controller's hooks can still be called. The replay, score and
// stop must then do nothing, so the match scene stays running.
TEST_F(MatchHandlerScreens, ControllerCallbacksAfterTheHandlerIsGoneDoNothing) {
    auto handler = startMatch(XJMatchMode::local);
    std::shared_ptr<XJGameController> controller = handler->controller;
    ASSERT_TRUE(runUntilShown(controller->getScene()));
    handlers.clear();
    handler.reset();
    // The controller's end and a late replay tap find no handler to call.
    controller->onReplayRequest();
    controller->onBallScored(0, true);
    controller->stopGame();
    run(0.5);
    EXPECT_EQ(_director->getRunningScene(), controller->getScene()) << "nothing moved on";
    // Leaves the scene explicitly, since no handler is left to take the game back to the menu.
    GUIUtilities::transitionScene(menu.get(), true);
    ASSERT_TRUE(runUntilShown(menu.get()));
}

// An empty message makes errorDialog show the localized lost-connection text. With no match built,
// the alert goes over the running scene, the menu, and closing it calls the dismissal callback
// once.
TEST_F(MatchHandlerScreens, AnEmptyErrorMessageShowsTheLostConnection) {
    auto handler = makeHandler(configurationFor("classic"), XJMatchMode::online);
    int dismissed = 0;
    handler->errorDialog("", [&dismissed] { ++dismissed; });
    XJAlert* alert = topAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->getTitle(), "ERROR");
    EXPECT_EQ(alert->getMessage(), XJUtilities::localize(XJTextKeys::online_connection_lost, true));
    EXPECT_EQ(alert->getParent(), menu.get()) << "no match: over the running scene";
    alert->close(true, 0);
    EXPECT_EQ(dismissed, 1);

    // A non-empty message is shown as given, and a null callback is accepted.
    handler->errorDialog("Opponent left", nullptr);
    alert = topAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->getMessage(), "Opponent left");
    alert->close(true, 0);  // an empty callback: nothing more happens
    run(0.5);
}

// With an online match on screen, the error alert must sit above the controller's overlay, as
// isOverTheOverlay checks.
TEST_F(MatchHandlerScreens, TheErrorAlertOfAMatchGoesOverItsDisplay) {
    auto handler = startMatch(XJMatchMode::online);
    ASSERT_TRUE(runUntilShown(handler->controller->getScene()));
    handler->errorDialog("", nullptr);
    XJAlert* alert = topAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(matchtest::isOverTheOverlay(*handler->controller, alert));
    // Stops the match so the test does not end with it still running.
    handler->controller->stopGame();
}

// Builds the versus step by hand: prepareGame, then one local player model, then a match mode,
// then createVersusScene with an empty argument. The handler keeps the scene it made, and the
// scene's back action leaves for the menu with the submenu closed.
TEST_F(MatchHandlerScreens, TheVersusSceneShowsThePlayersAndItsBackLeavesTheMatch) {
    openSubmenu();
    auto handler = makeHandler(configurationFor("classic"), XJMatchMode::online);
    handler->prepareGame();
    handler->context->players.push_back(handler->createLocalPlayerModel(handler->configuration->playerSetup));
    handler->setMatchMode(1);
    XJVersusScene* versus = handler->createVersusScene({});
    ASSERT_NE(versus, nullptr);
    EXPECT_EQ(handler->versusScene, versus);
    handler->showVersus();
    ASSERT_TRUE(runUntilShown(versus));
    versus->handleBack();
    ASSERT_TRUE(runUntilShown(menu.get()));
    EXPECT_EQ(menu->getMenu()->getSubmenu(), nullptr);
}

}  // namespace

namespace {

// Baskets in a row count only in a local match; a lost ball ends the streak and leaving the match
// resets both counters.
TEST_F(MatchHandlerScreens, OnlyALocalMatchCountsBasketsInARowAndLeavingResetsTheCounters) {
    // The achievement manager is a shared service, so the test swaps in a fresh one and puts the
    // saved one back at the end.
    auto service = ExternalService::getInstance();
    const auto saved = service->achievementManager;
    service->achievementManager = std::make_shared<XJAchievementManager>();
    const struct {
        XJMatchMode mode;
        int streak;
    } cases[] = {{XJMatchMode::local, 2}, {XJMatchMode::challenge, 0}};
    for (const auto& c : cases) {
        // The counters are reset before each case, so the challenge case does not inherit the
        // local streak.
        service->achievementManager->resetCounters();
        auto handler = startMatch(c.mode);
        ASSERT_NE(handler->controller, nullptr);
        handler->controller->onBallScored(0, false);
        handler->controller->onBallScored(0, true);
        EXPECT_EQ(service->achievementManager->getBasketStreak(), c.streak) << int(c.mode);
        // A missed ball ends the streak, so it reads 0 in either mode.
        handler->controller->onBallMissed(0);
        EXPECT_EQ(service->achievementManager->getBasketStreak(), 0) << int(c.mode);
        // One more basket before leaving, so that the reset done by exit(false) can be seen.
        handler->controller->onBallScored(0, false);
        handler->exit(false);
        EXPECT_EQ(service->achievementManager->getBasketStreak(), 0) << int(c.mode);
        run(0.5);
    }
    service->achievementManager = saved;
}

}  // namespace
