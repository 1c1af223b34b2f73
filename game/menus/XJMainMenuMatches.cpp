// The main menu's match entries: each fills a fresh configuration (through the field or challenge
// menu where the player chooses), offers a tutorial the first time, and starts the handler of its
// mode. Members of XJMainMenuScene.
#include <string>
#include <utility>

#include "game/flow/handlers/XJMatchHandlerChallenge.h"
#include "game/flow/handlers/XJMatchHandlerLocal.h"
#include "game/flow/handlers/XJMatchHandlerOnline.h"
#include "game/flow/handlers/XJMatchHandlerTutorial.h"
#include "game/gui/dialogs/XJAlert.h"
#include "game/match/control/XJGameController.h"
#include "game/match/model/XJGameConfiguration.h"
#include "game/match/model/XJGameItemCatalog.h"
#include "game/match/support/XJTextKeys.h"
#include "game/match/support/XJUtilities.h"
#include "game/menus/XJMainMenuScene.h"
#include "game/menus/sugar/XJMenuSugar.h"
#include "game/services/Analytics.h"
#include "game/services/ExternalService.h"
#include "game/services/state/XJSettings.h"

namespace {

// The fields-catalog key of the field used by the first-time tutorial and by the How to play
// entry.
constexpr char kTutorialField[] = "classic";
constexpr char kOnlineField[] = "mp_classic";
// A challenge key with two roles: choosing it starts the masters tutorial at once, and it is also
// the challenge the first-time offer plays.
constexpr char kMastersTutorial[] = "level_tutorial";

// Null when the catalog has no balls; the configurations below then carry a null ball.
std::shared_ptr<XJGameItemBody> firstBall() {
    const auto& balls = XJGameItemCatalog::getBalls();
    return balls.empty() ? nullptr : balls.front();
}

std::shared_ptr<XJGameItemOnlineLevel> firstOnlineLevel() {
    const auto& levels = XJGameItemCatalog::getOnlineLevels();
    return levels.empty() ? nullptr : levels.front();
}

// The first online level's request, without a match of its own.
XJMultiplayerRequest firstLevelRequest() {
    const auto level = firstOnlineLevel();
    // A copy of the first online level's request, or a default request when there is no level;
    // clearing the invitation makes it a fresh search rather than a join.
    XJMultiplayerRequest request = level ? level->request : XJMultiplayerRequest{};
    request.invitation.reset();
    return request;
}

std::shared_ptr<XJGameItemField> field(const std::string& key) {
    return XJMenuSugar::findGameItem(key, XJGameItemCatalog::getFields(), true);
}

std::shared_ptr<XJGameItemField> challenge(const std::string& key) {
    return XJMenuSugar::findGameItem(key, XJGameItemCatalog::getChallenges(), true);
}

// May be null; each caller checks it before reading or writing the tutorial flags.
XJSettings* settings() { return ExternalService::getInstance()->settings.get(); }

}  // namespace

// The wrapper holds only a weak reference to alive_: once the destructor has set it false, or the
// shared bool is gone, calling the result does nothing.
std::function<void()> XJMainMenuScene::whileAlive(std::function<void()> callback) const {
    return [alive = std::weak_ptr<bool>(alive_), callback = std::move(callback)] {
        const auto scene = alive.lock();
        if (scene && *scene && callback) callback();
    };
}

// Both the play flag and the scene's liveness must hold before the action runs.
std::function<void(bool)> XJMainMenuScene::onPlay(std::function<void()> action) const {
    return [run = whileAlive(std::move(action))](bool play) {
        if (play) run();
    };
}

// The member takes the handler before menuScene is set and run() is called, so the handler can
// reach this scene from its first step.
template <class Handler>
void XJMainMenuScene::startHandler(std::shared_ptr<Handler>& member, std::shared_ptr<Handler> handler) {
    // The one before is released without a call: its match was left before the player could tap
    // the menu again.
    member = std::move(handler);
    member->menuScene = this;
    member->run();
}

void XJMainMenuScene::startTutorial(const std::shared_ptr<XJGameConfiguration>& configuration,
                                    std::function<void()> then) {
    // onFinished is assigned after run() has started, so `then` runs only if the handler calls it
    // later; the two arguments it passes are ignored.
    startHandler(tutorialHandler, std::make_shared<XJMatchHandlerTutorial>(configuration));
    if (then) {
        tutorialHandler->onFinished = [then = std::move(then)](bool, const std::shared_ptr<XJGameController>&) {
            then();
        };
    }
}

// The chooser and the play action share one configuration, so the field picked in the menu is the
// one the local handler receives.
void XJMainMenuScene::quickMatchClick() {
    logAnalyticsEvent("menu_quickMatch", {});
    auto configuration = XJGameConfiguration::createDefault();
    XJMenuSugar::GameSettingsOptions options;
    options.configuration = configuration;
    options.callback = onPlay([this, configuration] {
        showTutorialOrCall([this, configuration] {
            startHandler(localHandler, std::make_shared<XJMatchHandlerLocal>(configuration));
        });
    });
    XJMenuSugar::showFieldsMenu(menu_, options);
}

void XJMainMenuScene::showTutorialOrCall(const std::function<void()>& action) {
    XJSettings* flags = settings();
    if (!flags || flags->tutorialDone) {
        if (action) action();
        return;
    }
    // Stored before it is played: a tutorial left half-way is not offered again.
    flags->setTutorialDone();
    // The tutorial gets its own default configuration, not the player's; the player's action waits
    // in startTutorial until the tutorial hands back.
    auto tutorial = XJGameConfiguration::createDefault();
    tutorial->playerSetup.ball = firstBall();
    tutorial->fieldItem = field(kTutorialField);
    startTutorial(tutorial, action);
}

// Offline, only an alert is shown and no configuration is built.
void XJMainMenuScene::onlineClick(bool automatch) {
    logAnalyticsEvent("menu_online", {});
    if (!XJUtilities::isConnected()) {
        XJAlert* alert = XJAlert::create();
        if (!alert) return;
        alert->initWithTitle(XJUtilities::localize(XJTextKeys::error, true),
                             XJUtilities::localize(XJTextKeys::online_connection_lost));
        alert->addCancelButton();
        alert->show(true, nullptr);
        return;
    }
    auto configuration = XJGameConfiguration::createDefault();
    configuration->fieldItem = field(kOnlineField);
    configuration->onlineLevel = firstOnlineLevel();
    configuration->playerSetup.ball = firstBall();
    XJMultiplayerRequest request = firstLevelRequest();
    // The menu passes true from the multiplayer entry and false from the invite entry.
    request.autoMatch = automatch;
    // Friends invited through the matchmaker screen never meet a substitute opponent.
    if (!automatch) request.allowBot = false;
    startOnlineMatch(std::move(request), configuration);
}

void XJMainMenuScene::startOnlineMatch(XJMultiplayerRequest request,
                                       const std::shared_ptr<XJGameConfiguration>& configuration) {
    // The request is moved into the closure, while the configuration stays shared so the alias can
    // still be written into it before start runs.
    auto start = [this, request = std::move(request), configuration] {
        startHandler(onlineHandler, std::make_shared<XJMatchHandlerOnline>(request, configuration));
    };
    // Matches against the computer skip the sign-in.
    if (configuration->vsComputer) {
        start();
        return;
    }
    // The sign-in answer may arrive after the scene is gone, hence whileAlive; a failed sign-in
    // starts nothing.
    ExternalService::getInstance()->loginIntoSocialService(
        [run = whileAlive([start = std::move(start), configuration] {
             configuration->playerSetup.alias = ExternalService::getInstance()->getPlayerAlias();
             start();
         })](bool signedIn) {
            if (signedIn) run();
        },
        true);
}

void XJMainMenuScene::iaClick() {
    logAnalyticsEvent("menu_computer", {});
    auto configuration = XJGameConfiguration::createDefault();
    configuration->computerFields = true;
    XJMenuSugar::GameSettingsOptions options;
    options.configuration = configuration;
    // The level, ball and vsComputer are filled only after the player confirms, so
    // startOnlineMatch takes its immediate path with no sign-in.
    options.callback = onPlay([this, configuration] {
        configuration->onlineLevel = firstOnlineLevel();
        configuration->playerSetup.ball = firstBall();
        configuration->vsComputer = true;
        XJMultiplayerRequest request = firstLevelRequest();
        request.autoMatch = true;
        startOnlineMatch(std::move(request), configuration);
    });
    XJMenuSugar::showFieldsMenu(menu_, options);
}

void XJMainMenuScene::challengesClick() {
    logAnalyticsEvent("menu_challenges", {});
    auto configuration = XJGameConfiguration::createDefault();
    configuration->playerSetup.ball = firstBall();
    XJMenuSugar::GameSettingsOptions options;
    options.configuration = configuration;
    options.callback = onPlay([this, configuration] {
        // With no field chosen the key is empty: it is not the masters tutorial and holds no
        // "level", so the challenge starts directly.
        const std::string key = configuration->fieldItem ? configuration->fieldItem->key : std::string();
        if (key == kMastersTutorial) {
            startMastersTutorial(configuration);
            return;
        }
        showMastersTutorialOrCall(key, [this, configuration] {
            startHandler(challengeHandler, std::make_shared<XJMatchHandlerChallenge>(configuration));
        });
    });
    XJMenuSugar::showChallengesMenu(menu_, options, XJMenuSugar::challengeList);
}

void XJMainMenuScene::showMastersTutorialOrCall(const std::string& key, const std::function<void()>& action) {
    XJSettings* flags = settings();
    // The offer needs all four conditions: a key other than the tutorial's own, "level" inside the
    // key, settings present, and the flag still clear.
    const bool offer =
        key != kMastersTutorial && key.find("level") != std::string::npos && flags && !flags->mastersTutorialDone;
    if (!offer) {
        if (action) action();
        return;
    }
    // Marked before playing, as with the classic tutorial.
    flags->setMastersTutorialDone();
    auto tutorial = XJGameConfiguration::createDefault();
    tutorial->playerSetup.ball = firstBall();
    // Looked up among the challenges, unlike the classic tutorial, which comes from the fields.
    tutorial->fieldItem = challenge(kMastersTutorial);
    startTutorial(tutorial, action);
}

void XJMainMenuScene::startMastersTutorial(const std::shared_ptr<XJGameConfiguration>& configuration) {
    logAnalyticsEvent("tutorial_masters", {});
    // No follow-up action is given, so leaving the tutorial only returns to the menu.
    startTutorial(configuration, nullptr);
    XJSettings* flags = settings();
    // The flag is written only if it is still clear.
    if (flags && !flags->mastersTutorialDone) flags->setMastersTutorialDone();
}

void XJMainMenuScene::howToPlayClick() {
    logAnalyticsEvent("menu_tutorial", {});
    auto tutorial = XJGameConfiguration::createDefault();
    tutorial->playerSetup.ball = firstBall();
    tutorial->fieldItem = field(kTutorialField);
    startTutorial(tutorial, nullptr);
    XJSettings* flags = settings();
    // Marking it here keeps Quick match from offering the same tutorial later.
    if (flags && !flags->tutorialDone) flags->setTutorialDone();
}

void XJMainMenuScene::leaveForInvitation(XJMatchHandler* handler) {
    // Null for handler kinds that have never been started.
    if (!handler) return;
    // A tutorial's hand-back would start the match chosen before it.
    handler->onFinished = nullptr;
    if (const auto& match = handler->controller) {
        // Left, not ended: the match stops where it is, records nothing and shows no results.
        match->onGameEnded = nullptr;
        match->stopGame();
    }
    handler->exit(false);
}

void XJMainMenuScene::startInvitedMatch(const std::shared_ptr<varko::multiplayer::MultiplayerMatch>& match) {
    // No second match keeps running beside the invited one.
    leaveForInvitation(onlineHandler.get());
    leaveForInvitation(localHandler.get());
    leaveForInvitation(challengeHandler.get());
    leaveForInvitation(tutorialHandler.get());

    auto configuration = XJGameConfiguration::createDefault();
    configuration->playerSetup.ball = firstBall();
    XJMultiplayerRequest request;
    // Built from scratch rather than from the first online level: exactly two players, level 0, an
    // empty group, no bot and the accepted match attached.
    request.minPlayers = 2;
    request.maxPlayers = 2;
    request.autoMatch = true;
    request.level = 0;
    request.group.clear();
    request.longerBotWait = false;
    request.allowBot = false;
    request.invitation = match;
    // The previous online handler was already left above before this one replaces it.
    startHandler(onlineHandler, std::make_shared<XJMatchHandlerOnline>(request, configuration));
}
