// The main menu's match entries played through on the offscreen context at a fixed 1/64 s step,
// from a fresh installation: the tutorial before the first quick match and never again, the masters
// tutorial before the first level challenge (never before other challenges), the "level_tutorial"
// challenge, the how-to-play entry, and an accepted invitation that stops a running search or leaves
// the running match (no results, nothing recorded) for the invited one.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/match/model/XJGameItemCatalog.h"
#include "game/match/world/XJGameContext.h"
#include "game/menus/nodes/XJMenuItemNode.h"
#include "game/presentation/XJImgLoaderScene.h"
#include "game/presentation/screens/XJResultsScene.h"
#include "game/presentation/screens/XJVersusScene.h"
#include "game/services/state/GameState.h"
#include "tests/game/flow/handlers/FakeOnlineMatch.h"
#include "tests/game/menus/MenuEntriesTest.h"

namespace {

using namespace entriestest;

class MainMenuMatches : public MenuEntriesTest {
protected:
    // Returns an empty string when the handler, its configuration or its field item is null, so a
    // missing field fails the key comparison as a plain mismatch instead of dereferencing null.
    static std::string fieldOf(const std::shared_ptr<XJMatchHandler>& handler) {
        return handler && handler->configuration && handler->configuration->fieldItem
            ? handler->configuration->fieldItem->key
            : std::string();
    }

    // Frames until the handler's match is on screen.
    bool runUntilPlaying(const std::shared_ptr<XJMatchHandler>& handler, double seconds = 3.0) {
        // A handler whose controller is not made yet never matches. runUntil checks once more
        // after the last frame, so the answer also covers the final tick.
        return runUntil([&] { return handler && handler->controller && runningMatch() == handler->controller.get(); },
                        seconds);
    }

    // The player leaves the match on screen half-way: back to the menu.
    void leaveMatch() {
        XJGameController* match = runningMatch();
        ASSERT_NE(match, nullptr);
        // Stopping the controller is what the player's leaving amounts to. The menu must then come
        // back within runUntilShown's time.
        match->stopGame();
        ASSERT_TRUE(runUntilShown(menu.get()));
    }
};

TEST_F(MainMenuMatches, TheTutorialComesBeforeTheFirstQuickMatchOnly) {
    // The player taps the quick match, steps the field row on to the street field (the row scrolls
    // to it) and taps it.
    run(0.2);
    ASSERT_NE(entry(kQuickMatch)->node, nullptr);
    tapNode(entry(kQuickMatch)->node);
    run(0.5);
    XJMenu* fields = topSubmenu();
    ASSERT_NE(fields, nullptr);
    // At most four selectNext steps, so a row that never selects kStreetField (place 3) ends the
    // loop and the assertion below reports it.
    for (int guard = 0; guard < 4 && !submenuEntry(kStreetField)->selected; ++guard) {
        fields->getPages().front()->selectNext();
    }
    // Lets the row finish scrolling to the street field, so the tap below lands on its node's
    // centre.
    run(0.6);
    ASSERT_TRUE(submenuEntry(kStreetField)->selected);
    ASSERT_EQ(menu->tutorialHandler, nullptr) << "choosing is not playing";
    tapNode(submenuEntry(kStreetField)->node);
    // The quick match event is recorded once, at the tap that chooses the field.
    EXPECT_EQ(menuEvents(), std::vector<std::string>{"menu_quickMatch"});

    auto tutorial = menu->tutorialHandler;
    ASSERT_NE(tutorial, nullptr) << "the tutorial comes first";
    EXPECT_EQ(fieldOf(tutorial), "classic");
    // The tutorial plays with the catalog's first ball, whatever the player chose.
    EXPECT_EQ(tutorial->configuration->playerSetup.ball, XJGameItemCatalog::getBalls().front());
    EXPECT_EQ(tutorial->menuScene, menu.get());
    EXPECT_EQ(menu->localHandler, nullptr);
    EXPECT_TRUE(settings->tutorialDone);
    EXPECT_TRUE(dk::UserDefault::getInstance()->getBoolForKey("tut", false)) << "stored before it is played";

    // The chosen match 0.35 s after "SKIP", the loading picture on screen meanwhile.
    skipTutorial();
    bool picture = false;
    // At kStep = 1/64 s, t stays below 0.33 for 22 ticks (the last at 21/64 ≈ 0.328 s), so the
    // local handler must not exist through about 0.34 s.
    for (double t = 0.0; t < 0.33; t += kStep) {
        tick();
        picture = picture || runningAs<XJImgLoaderScene>() != nullptr;
        ASSERT_EQ(menu->localHandler, nullptr) << "not before 0.35 s";
    }
    EXPECT_TRUE(picture);
    // The next 0.06 s (about four more ticks) must bring the handler, which puts the chosen match
    // at about 0.35 s.
    ASSERT_TRUE(runUntil([this] { return menu->localHandler != nullptr; }, 0.06));
    auto first = menu->localHandler;
    EXPECT_EQ(fieldOf(first), "street") << "the field the player chose";
    EXPECT_EQ(first->menuScene, menu.get());
    ASSERT_TRUE(runUntilPlaying(first));
    leaveMatch();
    // Unlike a challenge, leaving a quick match closes the field submenu, so the second click
    // below opens it afresh.
    EXPECT_EQ(menu->getMenu()->getSubmenu(), nullptr) << "a quick match closes the field menu when left";

    // The second quick match starts at once; the first handler is only let go.
    std::weak_ptr<XJMatchHandlerLocal> firstHandler = first;
    first.reset();
    click(kQuickMatch);
    run(0.5);
    // Place 0 of the field row is the classic field, checked below.
    play(0);
    ASSERT_NE(menu->localHandler, nullptr);
    EXPECT_TRUE(firstHandler.expired()) << "released";
    // The tutorial handler is the same object as before, so no new tutorial was made.
    EXPECT_EQ(menu->tutorialHandler, tutorial) << "no second tutorial";
    EXPECT_EQ(fieldOf(menu->localHandler), "classic");
    ASSERT_TRUE(runUntilPlaying(menu->localHandler));
    // Had the first handler been left, its exit would take the player back to the menu.
    run(0.5);
    EXPECT_EQ(runningMatch(), menu->localHandler->controller.get());
}

TEST_F(MainMenuMatches, TheMastersTutorialComesBeforeTheFirstLevelChallengeOnly) {
    click(kChallenges);
    run(0.5);
    // kWeirdBalls is place 2 of the challenge list, a challenge with no level.
    play(kWeirdBalls);
    EXPECT_EQ(menu->tutorialHandler, nullptr) << "a challenge without a level never has it";
    EXPECT_FALSE(settings->mastersTutorialDone);
    ASSERT_NE(menu->challengeHandler, nullptr);
    EXPECT_EQ(fieldOf(menu->challengeHandler), "weirdBalls");
    ASSERT_TRUE(runUntilPlaying(menu->challengeHandler));
    leaveMatch();
    // A challenge keeps its submenu open when left, so the folder below is played from the same
    // list.
    ASSERT_NE(menu->getMenu()->getSubmenu(), nullptr) << "a challenge leaves its menu open";

    // The folder opens the obstacle levels; "level_03" is the fourth.
    const auto weirdBalls = menu->challengeHandler;
    play(kLevelFolder);
    run(0.5);
    // Place 3 of the obstacle levels is "level_03". As the first level challenge, it brings the
    // masters tutorial.
    play(3);
    auto masters = menu->tutorialHandler;
    ASSERT_NE(masters, nullptr);
    EXPECT_EQ(fieldOf(masters), "level_tutorial");
    EXPECT_TRUE(settings->mastersTutorialDone);
    EXPECT_TRUE(dk::UserDefault::getInstance()->getBoolForKey("mtut", false));
    // Until the tutorial is skipped, the challenge handler is still the weird balls one.
    EXPECT_EQ(menu->challengeHandler, weirdBalls) << "the level waits for the tutorial";
    skipTutorial();
    ASSERT_TRUE(runUntil([&] { return menu->challengeHandler != weirdBalls; }, 1.5));
    EXPECT_EQ(fieldOf(menu->challengeHandler), "level_03");
    ASSERT_TRUE(runUntilPlaying(menu->challengeHandler));
    leaveMatch();

    // The next level starts at once.
    play(5);
    EXPECT_EQ(menu->tutorialHandler, masters);
    EXPECT_EQ(fieldOf(menu->challengeHandler), "level_05");
    // The masters tutorial started by a level records no "tutorial_masters"; only its own entry
    // does.
    EXPECT_EQ(menuEvents(), std::vector<std::string>{"menu_challenges"}) << "the masters event only from its entry";
}

TEST_F(MainMenuMatches, TheLevelTutorialChallengePlaysTheMastersTutorialWithThePlayersChoiceAndComesBack) {
    // With the masters tutorial already done, only the "level_tutorial" entry can start it here.
    settings->setMastersTutorialDone();
    click(kChallenges);
    run(0.5);
    XJMenu* challenges = topSubmenu();
    play(kLevelFolder);
    run(0.5);
    XJMenu* levels = topSubmenu();
    // The obstacle levels open over the challenge list, so topSubmenu changes while the list stays
    // beneath.
    ASSERT_NE(levels, challenges);
    play(kLevelTutorial);
    auto masters = menu->tutorialHandler;
    ASSERT_NE(masters, nullptr);
    EXPECT_EQ(fieldOf(masters), "level_tutorial");
    EXPECT_EQ(masters->configuration->playerSetup.ball, XJGameItemCatalog::getBalls().front());
    EXPECT_EQ(menu->challengeHandler, nullptr);
    // Unlike a level, this entry records "tutorial_masters" after "menu_challenges".
    EXPECT_EQ(menuEvents(), (std::vector<std::string>{"menu_challenges", "tutorial_masters"}));

    skipTutorial();
    // With no level waiting, skipping returns to the menu rather than to a challenge.
    ASSERT_TRUE(runUntilShown(menu.get())) << "straight back to the menu";
    EXPECT_EQ(menu->getMenu()->getSubmenu(), challenges) << "the challenge menus are still open";
    EXPECT_EQ(topSubmenu(), levels);
    EXPECT_EQ(menu->challengeHandler, nullptr);
    EXPECT_EQ(menu->localHandler, nullptr);
}

TEST_F(MainMenuMatches, HowToPlayMarksTheTutorialSoTheNextQuickMatchStartsAtOnce) {
    click(kHowToPlay);
    auto tutorial = menu->tutorialHandler;
    ASSERT_NE(tutorial, nullptr);
    EXPECT_EQ(fieldOf(tutorial), "classic");
    // With no finish callback, nothing follows the tutorial when it is left.
    EXPECT_FALSE(tutorial->onFinished) << "leaving it comes back to the menu";
    EXPECT_TRUE(settings->tutorialDone);
    skipTutorial();
    ASSERT_TRUE(runUntilShown(menu.get()));

    click(kQuickMatch);
    run(0.5);
    play(0);
    // The same tutorial handler as before, so the quick match started without a second tutorial.
    EXPECT_EQ(menu->tutorialHandler, tutorial);
    ASSERT_NE(menu->localHandler, nullptr);
    EXPECT_EQ(menuEvents(), (std::vector<std::string>{"menu_tutorial", "menu_quickMatch"}));
}

TEST_F(MainMenuMatches, AnAcceptedInvitationLeavesTheRunningMatchWithoutResultsThenPlaysTheInvitation) {
    enum class Running { quickMatch, challenge, tutorialBeforeQuickMatch };
    // The tutorial case comes first, while the fresh settings still owe the tutorial; the quick
    // match case then marks it done itself.
    for (Running running : {Running::tutorialBeforeQuickMatch, Running::challenge, Running::quickMatch}) {
        // The trace number follows the enum: 0 quick match, 1 challenge, 2 tutorial.
        SCOPED_TRACE(int(running));
        std::shared_ptr<XJMatchHandler> handler;
        if (running == Running::challenge) {
            click(kChallenges);
            run(0.5);
            play(kWeirdBalls);
            handler = menu->challengeHandler;
        } else {
            if (running == Running::quickMatch) settings->setTutorialDone();
            click(kQuickMatch);
            run(0.5);
            play(0);
            // Both branches convert to the base handler type so the conditional has one type.
            handler = running == Running::quickMatch ? std::shared_ptr<XJMatchHandler>(menu->localHandler)
                                                     : std::shared_ptr<XJMatchHandler>(menu->tutorialHandler);
        }
        ASSERT_TRUE(runUntilPlaying(handler));
        // Keeps the controller alive after the invitation drops its handler, so its clock can
        // still be read.
        const std::shared_ptr<XJGameController> left = handler->controller;
        // The tutorial keeps its clock still; the others count down after the 3-2-1.
        if (running != Running::tutorialBeforeQuickMatch) {
            // The countdown starts the clock only after the 3-2-1, hence up to 5 s.
            ASSERT_TRUE(runUntil([&] { return left->isClockStarted(); }, 5.0));
        }
        run(0.5);
        // The offline game count before the invitation; leaving must not add to it.
        const int games = GameState::getInstance()->stats.offlineGames;

        // The invited player needs no sign-in.
        gameCenter->service->local.isAuthenticated = false;
        // A two-player match seen from "me", with "friend" as the other participant.
        auto invitation = std::make_shared<onlinetest::FakeOnlineMatch>("me", std::vector<std::string>{"friend", "me"});
        ExternalService::getInstance()->onInvitationLoaded(service.get(), invitation, {});
        auto online = menu->onlineHandler;
        ASSERT_NE(online, nullptr);
        EXPECT_EQ(online->menuScene, menu.get());
        const XJMultiplayerRequest& request = online->getRequest();
        EXPECT_EQ(request.invitation, invitation);
        // An invitation asks for exactly two players, by auto-match, at level 0, with no group and
        // no bot.
        EXPECT_EQ(request.minPlayers, 2);
        EXPECT_EQ(request.maxPlayers, 2);
        EXPECT_TRUE(request.autoMatch);
        EXPECT_EQ(request.level, 0);
        EXPECT_EQ(request.group, "");
        EXPECT_FALSE(request.allowBot);
        EXPECT_FALSE(request.longerBotWait);
        EXPECT_EQ(online->configuration->playerSetup.ball, XJGameItemCatalog::getBalls().front());
        EXPECT_EQ(ExternalService::getInstance()->getLoginAlert(), nullptr);
        EXPECT_FALSE(left->isClockStarted()) << "the match stops where it is";

        // No results, nothing recorded, and the chosen quick match never follows the tutorial.
        for (double t = 0.0; t < 2.0; t += kStep) {
            tick();
            ASSERT_EQ(runningAs<XJResultsScene>(), nullptr);
            ASSERT_EQ(runningAs<XJImgLoaderScene>(), nullptr);
        }
        EXPECT_EQ(GameState::getInstance()->stats.offlineGames, games);
        if (running == Running::tutorialBeforeQuickMatch) {
            // The quick match chosen behind the tutorial never started.
            EXPECT_EQ(menu->localHandler, nullptr);
        }
        EXPECT_EQ(_director->getRunningScene(), online->versusScene) << "the invited match";
        EXPECT_FALSE(invitation->listeners.empty()) << "the invitation's match is taken up";
        EXPECT_FALSE(invitation->sends.empty()) << "with its handshake";

        // Leaves the invited match, closes the submenu and signs back in, so the next pass starts
        // from the plain menu.
        online->exit(false);
        ASSERT_TRUE(runUntilShown(menu.get()));
        menu->getMenu()->closeSubmenu(false);
        gameCenter->service->local.isAuthenticated = true;
        run(0.5);
    }
}

TEST_F(MainMenuMatches, AnAcceptedInvitationStopsARunningSearchFirst) {
    click(kOnline);
    run(0.4);
    auto searching = menu->onlineHandler;
    ASSERT_NE(searching, nullptr);
    // Clicking the online entry started exactly one search with the recording service.
    ASSERT_EQ(service->searches.size(), 1u);
    ASSERT_EQ(searching->getOnlineState(), XJMatchHandlerOnline::OnlineState::Searching);
    std::weak_ptr<XJMatchHandlerOnline> previous = searching;
    // Drops the test's reference, so only the menu keeps the searching handler alive.
    searching.reset();

    auto invitation = std::make_shared<onlinetest::FakeOnlineMatch>("me", std::vector<std::string>{"friend", "me"});
    ExternalService::getInstance()->onInvitationLoaded(service.get(), invitation, {});
    EXPECT_EQ(service->cancels, 1) << "the search is given up";
    // The menu replaced its online handler, and nothing else held the old one.
    EXPECT_TRUE(previous.expired()) << "and its handler let go";
    ASSERT_NE(menu->onlineHandler, nullptr);
    EXPECT_EQ(menu->onlineHandler->getRequest().invitation, invitation);
    // The invitation's handler takes up the invited match without searching again.
    EXPECT_EQ(service->searches.size(), 1u) << "no second search for the invitation";
    ASSERT_TRUE(runUntilShown(menu->onlineHandler->versusScene));
}

}  // namespace
