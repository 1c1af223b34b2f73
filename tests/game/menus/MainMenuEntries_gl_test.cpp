// The main menu's entries that open screens, questions and online searches, on the offscreen
// context at a fixed 1/64 s step with a fresh installation's settings: each entry's analytics event
// once, the feedback question (Cancel, the back key, the mail through a fake xdg-open), the
// connection error, the requests of the online entries and of the match against the computer, the
// game service's screens, the submenus and the profile. menu_entries.png shows the profile opened
// from the logo bar.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/files/FileUtils.h"
#include "game/gui/dialogs/XJNodeDialog.h"
#include "game/match/model/XJGameItemCatalog.h"
#include "game/menus/headers/LogoHeader.h"
#include "game/presentation/screens/XJProfileNode.h"
#include "game/presentation/screens/XJVersusScene.h"
#include "game/services/linux/XJGameServiceDialog.h"
#include "game/services/linux/XJGameServiceScreens.h"
#include "game/services/state/GameState.h"
#include "tests/game/menus/MenuEntriesTest.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPaths.h"
#include "varko/gamecenter/linux/LinuxGameCenterService.h"

namespace {

using namespace entriestest;
using varko::gamecenter::LinuxGameCenterService;

class MainMenuEntries : public MenuEntriesTest {};

// Each row pairs an entry with the only event its click may log. The invite entry logs
// "menu_online", the same name as the online entry, so both entries share one event name.
TEST_F(MainMenuEntries, EachEntryLogsItsOwnEventOnce) {
    struct Row {
        EntryAt at;
        const char* event;
    };
    const Row rows[] = {
        {kQuickMatch, "menu_quickMatch"},     {kOnline, "menu_online"},
        {kChallenges, "menu_challenges"},     {kComputer, "menu_computer"},
        {kLeaderboards, "menu_leaderboards"}, {kAchievements, "menu_achievements"},
        {kProfile, "menu_profile"},           {kInvite, "menu_online"},
        {kSettings, "menu_settings"},         {kFeedback, "menu_feedback"},
        {kMoreGames, "menu_moregames"},       {kHowToPlay, "menu_tutorial"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.event);
        // Clearing before every click leaves menuEvents() with this entry's events only. Without
        // it, the events of earlier rows would pile up and every row after the first would fail.
        analytics->lines.clear();
        click(row.at);
        run(0.4);  // any change of screen it starts is over
        // A one-element vector means exactly one event. Logging the same event twice, or any other
        // event as well, fails the row.
        EXPECT_EQ(menuEvents(), std::vector<std::string>{row.event});
        // Back to the bare menu for the next entry.
        dialogtest::closeEveryDialog();
        menu->getMenu()->closeSubmenu(false);
        menu->onlineHandler.reset();
        menu->tutorialHandler.reset();
        GUIUtilities::transitionScene(menu.get(), false);
        run(0.4);
        // ASSERT rather than EXPECT: if one row leaves the menu, the loop stops instead of
        // clicking later entries on another scene.
        ASSERT_EQ(_director->getRunningScene(), menu.get());
    }
}

TEST_F(MainMenuEntries, FeedbackClosesOnCancelAndTheBackKeyAndMailsOnlyFromItsButton) {
    // The fake opener's directory goes in front of PATH, so the shell finds the script before any
    // real xdg-open. If PATH is unset, the directory is followed by an empty entry.
    const char* path = std::getenv("PATH");
    const std::string dir = dk::test::makeTempDir("feedback-mail");
    // The script appends its arguments as one line to calls.txt, so every opener call leaves a
    // line there to check.
    dk::test::writeFile(dir + "/xdg-open", "#!/bin/sh\necho \"$@\" >> '" + dir + "/calls.txt'\n");
    chmod((dir + "/xdg-open").c_str(), 0755);
    dk::test::ScopedEnv fake("PATH", dir + ":" + (path ? path : ""));
    auto* store = dk::UserDefault::getInstance();
    const std::string savedAddress = store->getStringForKey("supportMailAddress", "");
    store->setStringForKey("supportMailAddress", "help@dunkora.example");
    // A missing calls.txt reads as an empty string, so "no call made" compares equal to "".
    auto calls = [&dir] {
        return dk::FileUtils::getInstance()->isFileExist(dir + "/calls.txt") ? dk::test::readFile(dir + "/calls.txt")
                                                                             : std::string();
    };

    enum class Answer { cancel, backKey, mail };
    for (Answer answer : {Answer::cancel, Answer::backKey, Answer::mail}) {
        SCOPED_TRACE(int(answer));
        analytics->lines.clear();
        click(kFeedback);
        run(0.4);
        XJAlert* question = topAlert();
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->getTitle(), XJUtilities::localize("dialog_feedback_t", true));
        EXPECT_EQ(question->getMessage(), XJUtilities::localize("dialog_feedback_d"));
        // Send is at index 0 and Cancel at index 1, which is why tapAlertButton(1) cancels and
        // tapAlertButton(0) mails.
        EXPECT_EQ(question->getButtonTexts(),
                  (std::vector<std::string>{XJUtilities::localize("dialog_send_feedback", true),
                                            XJUtilities::localize("Cancel", true)}));
        if (answer == Answer::cancel) tapAlertButton(1);
        if (answer == Answer::backKey) backKey();
        if (answer == Answer::mail) tapAlertButton(0);
        run(0.4);
        // For every answer, mail included, the question leaves no dialog open.
        EXPECT_EQ(XJDialog::getOpenCount(), 0);
        if (answer == Answer::mail) {
            EXPECT_EQ(menuEvents(), (std::vector<std::string>{"menu_feedback", "send_feedback_ok_btn"}));
            // The opener runs on its own: its line is awaited.
            const std::string opened = dk::test::waitForFile(
                dir + "/calls.txt", [](const std::string& text) { return !text.empty() && text.back() == '\n'; });
            EXPECT_EQ(opened.rfind("mailto:help@dunkora.example?", 0), 0u) << opened;
        } else {
            EXPECT_EQ(menuEvents(), std::vector<std::string>{"menu_feedback"});
            EXPECT_EQ(calls(), "");
        }
    }
    store->setStringForKey("supportMailAddress", savedAddress);
}

TEST_F(MainMenuEntries, OnlineWithoutANetworkShowsTheConnectionErrorWithCancelOnlyAndStartsNothing) {
    // With the network off, both online entries are expected to stop at the connection check.
    connected = false;
    for (EntryAt at : {kOnline, kInvite}) {
        SCOPED_TRACE(at.page);
        // Stdout is captured around the click alone, so the connection-check line has to come from
        // the entry's own handling.
        testing::internal::CaptureStdout();
        click(at);
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_NE(output.find("is connected: 0"), std::string::npos) << output;
        run(0.4);
        XJAlert* alert = topAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->getTitle(), "ERROR");
        EXPECT_EQ(alert->getMessage(), XJUtilities::localize("online_connection_lost"));
        // The connection error offers only Cancel, so tapAlertButton(0) below is that Cancel.
        EXPECT_EQ(alert->getButtonTexts(), std::vector<std::string>{XJUtilities::localize("Cancel", true)});
        tapAlertButton(0);
        run(0.4);
        EXPECT_EQ(XJDialog::getOpenCount(), 0);
        // After Cancel, nothing online was begun: no handler, no search, no sign-in prompt, and
        // the menu still runs.
        EXPECT_EQ(menu->onlineHandler, nullptr);
        EXPECT_TRUE(service->searches.empty());
        EXPECT_EQ(ExternalService::getInstance()->getLoginAlert(), nullptr) << "no sign-in";
        EXPECT_EQ(_director->getRunningScene(), menu.get());
    }
}

TEST_F(MainMenuEntries, BothOnlineEntriesSearchTheFirstOnlineLevelAndOnlyInvitationsGoWithoutASubstitute) {
    const auto& level = XJGameItemCatalog::getOnlineLevels().front();
    ASSERT_TRUE(level->request.allowBot) << "the first level lets a substitute stand in";
    struct Row {
        EntryAt at;
        bool automatic;
    };
    // automatic is true for the online entry and false for the invitation. It drives both
    // autoMatch and allowBot in the checks below.
    for (const Row& row : {Row{kOnline, true}, Row{kInvite, false}}) {
        SCOPED_TRACE(row.automatic ? "mm_multiplayer" : "mm_invite");
        service->searches.clear();
        click(row.at);
        run(0.1);
        auto handler = menu->onlineHandler;
        ASSERT_NE(handler, nullptr);
        EXPECT_EQ(handler->menuScene, menu.get());
        const XJMultiplayerRequest& request = handler->getRequest();
        EXPECT_EQ(request.autoMatch, row.automatic);
        // For the online entry this is the level's own true flag; for the invitation it becomes
        // false.
        EXPECT_EQ(request.allowBot, row.automatic) << "the first level's own flag, cleared for invitations";
        EXPECT_EQ(request.level, level->request.level);
        EXPECT_EQ(request.group, level->request.group);
        EXPECT_EQ(request.minPlayers, 2);
        EXPECT_EQ(request.maxPlayers, 2);
        EXPECT_EQ(request.invitation, nullptr);
        const auto& configuration = handler->configuration;
        EXPECT_EQ(configuration->fieldItem->key, "mp_classic");
        EXPECT_EQ(configuration->onlineLevel, level);
        EXPECT_EQ(configuration->playerSetup.ball, XJGameItemCatalog::getBalls().front());
        EXPECT_EQ(configuration->playerSetup.alias, "Lucia") << "the game service's alias";
        EXPECT_FALSE(configuration->vsComputer);
        // One click makes exactly one search, and that search carries the entry's own automatic
        // flag.
        ASSERT_EQ(service->searches.size(), 1u);
        EXPECT_EQ(service->searches.front().automatic, row.automatic);
        // The handler is only left once its versus scene has shown. exit(false) then returns to
        // the menu, which the ASSERT confirms before the next row.
        ASSERT_TRUE(runUntilShown(handler->versusScene));
        handler->exit(false);
        run(0.4);
        ASSERT_EQ(_director->getRunningScene(), menu.get());
    }
}

TEST_F(MainMenuEntries, TheComputerMatchNeedsNeitherANetworkNorASignIn) {
    // Both the network and the game-service sign-in are off, to show the computer match needs
    // neither.
    connected = false;
    gameCenter->service->local.isAuthenticated = false;
    testing::internal::CaptureStdout();
    click(kComputer);
    run(0.5);
    XJMenu* fields = menu->getMenu()->getSubmenu();
    ASSERT_NE(fields, nullptr) << "the computer's fields";
    std::vector<std::string> keys;
    for (const auto& item : fields->getPages().front()->getGroup()->items) keys.push_back(item->key);
    EXPECT_EQ(keys, (std::vector<std::string>{"classic", "jupiter_ia", "storm_ia", "street"}));
    play(0);
    const std::string output = testing::internal::GetCapturedStdout();
    // No "is connected" text at all means the connection check never ran for this entry.
    EXPECT_EQ(output.find("is connected"), std::string::npos) << "no connection check: " << output;
    EXPECT_EQ(ExternalService::getInstance()->getLoginAlert(), nullptr) << "no sign-in";

    auto handler = menu->onlineHandler;
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->menuScene, menu.get());
    const auto& configuration = handler->configuration;
    EXPECT_TRUE(configuration->vsComputer);
    EXPECT_TRUE(configuration->computerFields);
    EXPECT_EQ(configuration->fieldItem->key, "classic");
    EXPECT_EQ(configuration->onlineLevel, XJGameItemCatalog::getOnlineLevels().front());
    EXPECT_EQ(configuration->playerSetup.ball, XJGameItemCatalog::getBalls().front());
    EXPECT_TRUE(handler->getRequest().autoMatch);
    EXPECT_EQ(handler->getRequest().level, XJGameItemCatalog::getOnlineLevels().front()->request.level);
    // The computer match keeps an automatic request on the first online level but never starts a
    // service search.
    EXPECT_TRUE(service->searches.empty()) << "no matchmaking against the computer";

    // The computer plays the second player of a match on the chosen field.
    ASSERT_TRUE(runUntil([&] { return handler->controller && runningMatch() == handler->controller.get(); }, 3.0));
    const auto& match = handler->controller;
    EXPECT_EQ(match->getMode(), XJMatchMode::computer);
    EXPECT_EQ(match->getOpponents().size(), 1u);
    EXPECT_EQ(handler->getOnlineState(), XJMatchHandlerOnline::OnlineState::Playing);
    // The five-second wait covers the countdown before the match clock starts.
    EXPECT_TRUE(runUntil([&] { return match->isClockStarted(); }, 5.0)) << "the clock runs after the 3-2-1";
}

TEST_F(MainMenuEntries, LeaderboardsAndAchievementsOpenTheGameServicesListDialogs) {
    // The game service of this platform, signing in on its own, with a store of the test's own.
    const std::string keptPath = dk::FileUtils::getInstance()->getWritablePath();
    dk::UserDefault::destroyInstance();
    dk::FileUtils::getInstance()->setWritablePath(dk::test::makeTempDir("menu-service-screens") + "/");
    // The screen presenter is attached to the Linux service before that service becomes the active
    // game-center service.
    auto linuxService = LinuxGameCenterService::create();
    linuxService->setScreenPresenter(std::make_shared<XJGameServiceScreens>(linuxService));
    ExternalService::getInstance()->gameCenterService = linuxService;

    struct Row {
        EntryAt at;
        const char* title;
    };
    for (const Row& row : {Row{kLeaderboards, "mm_leaderboards"}, Row{kAchievements, "mm_achievements"}}) {
        SCOPED_TRACE(row.title);
        click(row.at);
        // dynamic_cast gives null both when no dialog is open and when the top dialog is of
        // another type.
        auto listShown = [] { return dynamic_cast<XJGameServiceDialog*>(XJDialog::getTopDialog()); };
        ASSERT_TRUE(runUntil([&] { return listShown() != nullptr; }, 3.0));
        EXPECT_EQ(listShown()->getTitle(), XJUtilities::localize(row.title, true));
        EXPECT_EQ(_director->getRunningScene(), menu.get()) << "over the menu";
        dialogtest::closeEveryDialog();
        run(0.4);
    }
    // Events are not cleared inside the loop, so both entries' events appear here in click order.
    EXPECT_EQ(menuEvents(), (std::vector<std::string>{"menu_leaderboards", "menu_achievements"}));

    ExternalService::getInstance()->gameCenterService = gameCenter->service;
    linuxService.reset();
    dk::UserDefault::destroyInstance();
    dk::FileUtils::getInstance()->setWritablePath(keptPath);
}

TEST_F(MainMenuEntries, SettingsAndMoreGamesOpenTheirSubmenus) {
    struct Row {
        EntryAt at;
        const char* title;
    };
    for (const Row& row : {Row{kSettings, "mm_settings"}, Row{kMoreGames, "mm_moregames"}}) {
        SCOPED_TRACE(row.title);
        click(row.at);
        run(0.5);
        XJMenu* submenu = menu->getMenu()->getSubmenu();
        ASSERT_NE(submenu, nullptr);
        EXPECT_EQ(submenu->getOptions().header.title, XJUtilities::localize(row.title, true));
        menu->getMenu()->closeSubmenu(false);
        run(0.5);
    }
}

// The profile as a full-size screen shows it.
class MainMenuEntriesPicture : public MainMenuEntries {
protected:
    // A scale of 1 draws the screen at full size for menu_entries.png.
    float drawScale() const override { return 1.0f; }
};

TEST_F(MainMenuEntriesPicture, TheProfileOpensFromItsEntryAndFromTheLogoBar) {
    // The name is set before any opening, so the profile's label can be compared with "ALICE".
    GameState::getInstance()->setPlayerName("ALICE");
    // The profile counts as shown only when the top dialog is a node dialog with an XJProfileNode
    // among its box's direct children.
    auto profileShown = [] {
        auto* dialog = dynamic_cast<XJNodeDialog*>(XJDialog::getTopDialog());
        if (!dialog) return static_cast<XJProfileNode*>(nullptr);
        for (dk::Node* child : dialog->getBox()->getChildren()) {
            if (auto* panel = dynamic_cast<XJProfileNode*>(child)) return panel;
        }
        return static_cast<XJProfileNode*>(nullptr);
    };

    click(kProfile);
    run(0.5);
    ASSERT_NE(profileShown(), nullptr);
    dialogtest::closeEveryDialog();
    run(0.5);

    LogoHeader* header = menu->getHeader();
    ASSERT_NE(header, nullptr);
    ASSERT_NE(header->getNameLabel(), nullptr);
    analytics->lines.clear();
    tapNode(header->getNameLabel());
    run(0.5);
    XJProfileNode* panel = profileShown();
    ASSERT_NE(panel, nullptr) << "the name in the logo bar opens the profile";
    ASSERT_NE(panel->getNameLabel(), nullptr);
    EXPECT_EQ(panel->getNameLabel()->getString(), "ALICE");
    EXPECT_EQ(menuEvents(), std::vector<std::string>{"menu_profile"});
    // Exactly one dialog means the tap opened the profile once, with nothing stacked over it,
    // before the frame is written.
    EXPECT_EQ(XJDialog::getOpenCount(), 1);
    const auto& frame = tick();
    ASSERT_TRUE(frame.writePng("menu_entries.png"));
}

}  // namespace
