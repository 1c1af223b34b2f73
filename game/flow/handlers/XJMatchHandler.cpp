/*
 * Drives one match on the handler side. prepareGame builds the context from the configuration,
 * showGame builds a controller for it, wireController routes the controller's callbacks to the
 * virtual hooks, and exit leaves for the results, the menu or a tutorial's owner. Timers are keyed
 * engine scheduler entries with this handler as target. Each callback, timer and deferred step
 * checks the alive_ token first, and the destructor drops that token before it unschedules. Online
 * data is decoded once and passed to each player's match wrapper, and the versus scene is held by
 * a manual retain.
 */
#include "game/flow/handlers/XJMatchHandler.h"

#include <cstdio>
#include <exception>
#include <map>
#include <stdexcept>
#include <utility>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/core/base/RefPtr.h"
#include "engine/scene/sprites/Sprite.h"
#include "game/flow/XJMatchViewFactory.h"
#include "game/flow/handlers/XJMatchMenu.h"
#include "game/gui/dialogs/XJAlert.h"
#include "game/match/control/XJGameController.h"
#include "game/match/control/XJPlayer.h"
#include "game/match/control/XJScoreModel.h"
#include "game/match/effects/XJSoundManager.h"
#include "game/match/model/XJBodyModel.h"
#include "game/match/model/XJGameItemCatalog.h"
#include "game/match/model/XJPlayerModel.h"
#include "game/match/online/XJMultiplayerMatch.h"
#include "game/match/support/GUIUtilities.h"
#include "game/match/support/XJTextKeys.h"
#include "game/match/support/XJUtilities.h"
#include "game/match/world/XJGame.h"
#include "game/match/world/XJGameContext.h"
#include "game/presentation/XJImgLoaderScene.h"
#include "game/presentation/hud/XJHUD.h"
#include "game/presentation/screens/XJResultsScene.h"
#include "game/presentation/screens/XJVersusScene.h"
#include "game/services/Analytics.h"
#include "game/services/ExternalService.h"
#include "game/services/XJAchievementManager.h"
#include "game/services/XJRateController.h"
#include "game/services/state/GameState.h"

namespace {

constexpr std::uint32_t kRepeatForever = dk::Scheduler::REPEAT_FOREVER;
constexpr char kRetireKey[] = "releaseRetiredController";
constexpr char kLoadFailureKey[] = "loadFailureReturn";
constexpr char kLoadFailureAlertKey[] = "loadFailureAlert";
// Long enough for a scene change already under way (fade out, switch, fade in) to end.
constexpr float kAfterTransition = 2.0f * GUIUtilities::kTransitionHalf + 0.05f;

dk::Scheduler* scheduler() { return dk::Director::getInstance()->getScheduler(); }

void showErrorAlert(const std::string& message, std::function<void()> callback, dk::Node* parent) {
    const std::string text =
        message.empty() ? XJUtilities::localize(XJTextKeys::online_connection_lost, true) : message;
    XJAlert::showAlert(
        XJUtilities::localize(XJTextKeys::Error, true), text,
        [callback = std::move(callback)](int) {
            if (callback) callback();
        },
        true, parent);
}

}  // namespace

XJMatchHandler::XJMatchHandler(std::shared_ptr<XJGameConfiguration> configuration)
    : configuration(std::move(configuration)) {}

XJMatchHandler::~XJMatchHandler() {
    // Dropped first, so any guarded callback that still runs during teardown sees an expired token
    // and does nothing.
    alive_.reset();
    scheduler()->unscheduleAllForTarget(this);
    // Gives back the reference createVersusScene took.
    if (versusScene) versusScene->release();
}

std::function<void()> XJMatchHandler::guarded(std::function<void()> callback) const {
    return [alive = aliveToken(), callback = std::move(callback)] {
        // The weak token decides, not this pointer: the lambda may still be called after the
        // handler is destroyed.
        if (!alive.expired() && callback) callback();
    };
}

void XJMatchHandler::onDataReceived(varko::multiplayer::MultiplayerMatch*,
                                    const std::shared_ptr<varko::multiplayer::MultiplayerMatch::Data>& data,
                                    const std::string& senderId) {
    // Data that does not decode is dropped.
    if (auto document = XJMultiplayerMatch::decodeFrom(data, senderId)) onMessage(document, senderId);
}

void XJMatchHandler::prepareGame() {
    // The key is empty when there is no configuration or no field item.
    const std::string key = configuration && configuration->fieldItem ? configuration->fieldItem->key : std::string();
    logAnalyticsEvent("field_selected", {{"field_type", key}});
    // Null without a configuration; showGame then reports the missing context as a load failure.
    context = configuration ? configuration->createGameContext() : nullptr;
}

void XJMatchHandler::showGame() {
    if (controller) {
        // Released on the next frame: a replay replaces the controller from inside its callback.
        retiredController_ = std::move(controller);
        // Unscheduled first, because a key that is still pending would keep its old callback.
        unschedule(kRetireKey);
        timeout(0.0f, kRetireKey, [this] { retiredController_.reset(); });
    }
    // On failure, controller is left either null (install threw) or pointing at a controller that
    // was never wired, so its callbacks stay empty; the challenge handler tests onGameEnded to
    // tell.
    try {
        // The match is drawn with the game's views.
        XJMatchViewFactory::install();
        controller = std::make_shared<XJGameController>();
        if (!context) throw std::runtime_error("no match context: the configuration has no field");
        controller->init(context);
    } catch (const std::exception& e) {
        std::printf(kLoadErrorFormat, e.what());
        std::fflush(stdout);
        returnAfterLoadFailure();
        return;
    }
    wireController(*controller);
}

void XJMatchHandler::wireController(XJGameController& game) {
    // Each callback runs only while this handler exists.
    std::weak_ptr<void> alive = aliveToken();
    game.onGameEnded = [this, alive](bool finished) {
        if (!alive.expired()) onGameEnded(finished);
    };
    game.onBallThrown = [this, alive](int ballNumber) {
        if (!alive.expired()) onBallThrown(ballNumber);
    };
    // Only a local match counts baskets in a row towards the streak achievement.
    game.onBallScored = [this, alive](int ballNumber, bool clean) {
        if (alive.expired()) return;
        onBallScored(ballNumber, clean);
        // Other modes still reach the hook above but skip the streak.
        if (getMatchMode() != XJMatchMode::local) return;
        if (auto achievements = ExternalService::getInstance()->achievementManager) achievements->onBasketScored();
    };
    game.onBallMissed = [this, alive](int ballNumber) {
        if (alive.expired()) return;
        onBallMissed(ballNumber);
        if (getMatchMode() != XJMatchMode::local) return;
        if (auto achievements = ExternalService::getInstance()->achievementManager) achievements->resetBasketStreak();
    };
    game.onReplayRequest = [this, alive] {
        if (alive.expired()) return;
        // paid comes from the field item's rewardedVideo flag; it is false without a configuration
        // or a field item.
        const bool paid = configuration && configuration->fieldItem && configuration->fieldItem->rewardedVideo;
        ExternalService::getInstance()->showRewardedVideo(paid, [this, alive](bool granted) {
            // The match is replayed only when the video grants it and the handler still exists.
            if (granted && !alive.expired()) playAgain();
        });
    };
    game.onBallFinished = [this, alive] {
        if (!alive.expired()) onBallDeactivated();
    };
    game.onRemoteFinalScore = [this, alive] {
        if (!alive.expired()) onRemoteFinalScore();
    };
}

void XJMatchHandler::returnAfterLoadFailure() {
    // The failed controller may have started putting its field on screen: the menu comes back once
    // that change is over, and the alert after the menu's own fade-in.
    unschedule(kLoadFailureKey);
    // After kAfterTransition the menu transition starts, and kAfterTransition later the alert
    // shows, so two full scene changes fit before the alert.
    timeout(kAfterTransition, kLoadFailureKey, [this] {
        if (menuScene) GUIUtilities::transitionScene(menuScene->getMenuScreen(), true);
        unschedule(kLoadFailureAlertKey);
        timeout(kAfterTransition, kLoadFailureAlertKey,
                [] { showErrorAlert(XJUtilities::localize(XJTextKeys::game_load_failed), nullptr, nullptr); });
    });
}

void XJMatchHandler::exit(bool showResults) {
    // Stopped before any scene change, so no effect runs on into the next screen.
    sounds()->stopAllEffects();
    const XJMatchMode mode = getMatchMode();

    // A tutorial without onFinished falls through to the normal exit below.
    if (mode == XJMatchMode::tutorial && onFinished) {
        if (XJImgLoaderScene* loading = XJImgLoaderScene::create()) GUIUtilities::transitionScene(loading, true);
        XJUtilities::unschedule(kExitTutorialKey);
        // This uses XJUtilities' timer rather than the handler's own, so the alive token is
        // checked by hand; controller is read when the timer fires.
        XJUtilities::timeout(kExitTutorialDelay, kExitTutorialKey, [this, alive = aliveToken(), showResults] {
            if (!alive.expired() && onFinished) onFinished(showResults, controller);
        });
        return;
    }

    if (showResults) {
        XJRateController::getInstance()->countMatch();
        // The answer's flag is ignored, so the results follow whatever the interstitial reports.
        auto answer = [this, alive = aliveToken()](bool) {
            if (!alive.expired()) this->showResults();
        };
        // Online matches use the standard interstitial; every other mode uses the general one.
        if (mode == XJMatchMode::online)
            ExternalService::getInstance()->tryShowStandardInterstitial(context, answer);
        else
            ExternalService::getInstance()->tryShowInterstitial(context, answer);
    } else if (menuScene) {
        // Without results the menu comes back directly; with no menu scene the screen does not
        // change.
        GUIUtilities::transitionScene(menuScene->getMenuScreen(), true);
    }

    // The submenu is closed for these four modes, whether the exit goes to the results or to the
    // menu.
    const bool closesSubmenu = mode == XJMatchMode::local || mode == XJMatchMode::online ||
        mode == XJMatchMode::onlineSubstitute || mode == XJMatchMode::computer;
    if (closesSubmenu && menuScene) menuScene->closeMatchSubmenu();
    if (auto achievements = ExternalService::getInstance()->achievementManager) achievements->resetCounters();
}

void XJMatchHandler::showResults() {
    XJResultsScene* results = XJResultsScene::create();
    if (!results) return;
    results->setController(controller);
    const XJMatchMode mode = getMatchMode();
    if (mode == XJMatchMode::challenge) {
        const bool met = isChallengeMet();
        results->setChallengeResult(met);
        // The event's parameter name is the field key plus "_met", so a field keyed "park" logs
        // park_met with YES or NO.
        const std::string field = context ? context->model.field.key : std::string();
        logAnalyticsEvent("challenge_finished", {{field + "_met", met ? "YES" : "NO"}});
    } else {
        std::shared_ptr<XJGame> game = controller ? controller->getGame() : nullptr;
        results->setGame(game);
        if (game &&
            (mode == XJMatchMode::online || mode == XJMatchMode::onlineSubstitute || mode == XJMatchMode::computer)) {
            const auto local = game->getLocalPlayer();
            const auto opponent = game->getOpponentPlayer();
            // 0 when the local player won, 1 when only the opponent did, and 2 (tie) when neither
            // is marked as winner.
            playResultSound(local && local->isWinner() ? 0 : (opponent && opponent->isWinner() ? 1 : 2));
        }
    }
    GUIUtilities::transitionScene(results, true);
}

XJSoundManager* XJMatchHandler::sounds() const { return sounds_ ? sounds_ : XJSoundManager::getInstance(); }

void XJMatchHandler::playResultSound(int kind) {
    static const char* const names[] = {"win", "lose", "tie"};
    if (kind < 0 || kind > 2) return;
    sounds()->playEffect(names[kind], false, 0.0f, 0.0f);
}

XJVersusScene* XJMatchHandler::createVersusScene(const std::vector<std::shared_ptr<XJPlayerModel>>& players) {
    XJVersusScene* scene = XJVersusScene::create();
    // If create fails, the previous scene is kept and returned, and it may be null.
    if (!scene) return versusScene;
    // Retained here and released when a later call replaces it or when the handler is destroyed.
    scene->retain();
    if (versusScene) versusScene->release();
    versusScene = scene;
    scene->setLocalPlayerModel(localPlayer);
    // The given list is used when it is not empty; with no context an empty list is still passed
    // through.
    if (!players.empty() || !context)
        scene->initUI(players);
    else
        scene->initUI(context->players);
    return scene;
}

void XJMatchHandler::showVersus() {
    if (!versusScene) return;
    // Guarded, because the scene may call back after the handler is gone.
    versusScene->setBackCallback(guarded([this] { exit(false); }));
    GUIUtilities::transitionScene(versusScene, true);
}

void XJMatchHandler::errorDialog(const std::string& message, std::function<void()> callback) {
    showErrorAlert(message, std::move(callback), controller ? controller->getDialogLayer() : nullptr);
}

void XJMatchHandler::dispatchMessage(const std::shared_ptr<rapidjson::Document>& document,
                                     const std::string& senderId) {
    // Nothing is delivered before prepareGame has made a context.
    if (!context || !document) return;
    // A copy: a delivery may change the player list.
    const auto players = context->players;
    for (const auto& player : players) {
        if (player && player->match) player->match->deliver(document, senderId);
    }
}

std::shared_ptr<XJPlayerModel> XJMatchHandler::createPlayerModel(const XJGameConfiguration::PlayerSetup& setup) {
    auto model = std::make_shared<XJPlayerModel>();
    model->alias = setup.alias;
    model->inShots = setup.inShots;
    std::shared_ptr<XJGameItemBody> ball = setup.ball;
    // A match cannot be built without a ball: the default one stands in for a setup without.
    if (!ball && !XJGameItemCatalog::getBalls().empty()) ball = XJGameItemCatalog::getBalls().front();
    // Each player gets a new body model built from the item's body.
    if (ball) model->ball = std::make_shared<XJBodyModel>(ball->body);
    return model;
}

std::shared_ptr<XJPlayerModel> XJMatchHandler::createLocalPlayerModel(const XJGameConfiguration::PlayerSetup& setup) {
    auto model = createPlayerModel(setup);
    GameState* state = GameState::getInstance();
    // The setup's alias is overwritten by the saved player name.
    model->alias = state->getPlayerName();
    model->setAvatar(state->getAvatarSprite());
    localPlayer = model;
    return model;
}

void XJMatchHandler::setMatchMode(int mode) {
    // Ignored while there is no context.
    if (context) context->model.mode = static_cast<XJMatchMode>(mode);
}

XJMatchMode XJMatchHandler::getMatchMode() const { return context ? context->model.mode : XJMatchMode::local; }

void XJMatchHandler::interval(float seconds, const std::string& key, std::function<void()> callback) {
    // The first run comes after `seconds`, then one every `seconds` until it is unscheduled.
    scheduler()->schedule([run = guarded(std::move(callback))](float) { run(); }, this, seconds, kRepeatForever,
                          seconds, false, key);
}

void XJMatchHandler::timeout(float seconds, const std::string& key, std::function<void()> callback) {
    // A zero interval, no repeats and a delay of `seconds` make it run once.
    scheduler()->schedule([run = guarded(std::move(callback))](float) { run(); }, this, 0.0f, 0, seconds, false, key);
}

void XJMatchHandler::unschedule(const std::string& key) { scheduler()->unschedule(key, this); }

bool XJMatchHandler::localMatchResult(GameState::MatchResult& result, std::int32_t opponentScore) const {
    const auto game = controller ? controller->getGame() : nullptr;
    const auto local = game ? game->getLocalPlayer() : nullptr;
    const auto score = local ? local->getScoreModel() : nullptr;
    // Without a game, a local player or a score model, the result is left untouched.
    if (!score) return false;
    result.score = score->getScore();
    result.baskets = score->getInShots();
    result.shots = score->getTotalShots();
    result.swishes = score->getSwishes();
    result.accuracy = static_cast<float>(score->getAccuracy());
    result.opponentScore = opponentScore;
    return true;
}
