/*
 * Implements the game's single facade over platform services: sign-in and player identity,
 * matchmaking (including up to two in-process loopback services paired with each other),
 * leaderboards, achievements, and the interstitial and reward flows. init must run first. It loads
 * state, remote configuration and settings, builds the managers, then creates the social services
 * through the factories and starts a silent sign-in. Listener calls from the social, multiplayer
 * and ad services come back here. They update the sign-in alert, the one-time achievement and
 * avatar requests, and the pending interstitial and reward callbacks, each of which is answered at
 * most once.
 */
#include "game/services/ExternalService.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <utility>

#include "engine/audio/SimpleAudioEngine.h"
#include "engine/core/Director.h"
#include "engine/core/base/Log.h"
#include "engine/scene/sprites/Sprite.h"
#include "game/match/support/GUIUtilities.h"
#include "game/match/support/XJTextKeys.h"
#include "game/match/support/XJUtilities.h"
#include "game/services/Analytics.h"
#include "game/services/XJAchievementManager.h"
#include "game/services/XJPolicyController.h"
#include "game/services/state/GameState.h"
#include "game/services/state/XJSettings.h"
#include "varko/ads/AdInterstitial.h"
#include "varko/gamecenter/GameCenterService.h"
#include "varko/utils/Dispatch.h"

namespace {

using varko::gamecenter::GameCenterService;
using varko::multiplayer::MatchRequest;
using varko::multiplayer::MultiplayerError;
using ScoreInfo = XJLeaderboardManager::ScoreInfo;

// Query settings for loadScores: the time and player scopes are passed as these values, and with
// rangeLocation 1 the query asks for ten entries from the top.
constexpr std::int32_t kTodayScope = 0;
constexpr std::int32_t kAllPlayersScope = 0;
constexpr std::int32_t kTopTen = 10;

// A sign-in the player cancelled, or one the platform no longer answers with its own screen.
constexpr std::int64_t kSignInCancelledCode = 2;
// Opened when the player picks the first button of the disabled-sign-in alert.
constexpr char kGameServiceURL[] = "gamecenter:";
// Loopback aliases become Player0 and Player1, by index.
constexpr char kLoopbackAliasPrefix[] = "Player";

// submitAchievement always reports an achievement as fully complete.
constexpr double kCompletePercent = 100.0;
// How long a shown interstitial has to report itself before its caller hears it was not shown.
constexpr std::uint64_t kInterstitialShowCheckMs = 500;
// What a completed rewarded video grants at least.
constexpr int kRewardedAmount = 3;

// Held to the 32-bit range: cutting to the low bits would turn a big score into a small or
// negative one.
std::int32_t clamp32(std::int64_t value) {
    // For example, 5,000,000,000 becomes 2,147,483,647 and -3,000,000,000 becomes -2,147,483,648.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// The service counts ranks from 1; an entry counts them from 0, as its position in a table does.
std::int32_t entryRank(std::int64_t serviceRank) {
    // The 64-bit minimum maps straight to the 32-bit minimum because subtracting 1 from it would
    // overflow; otherwise rank 1 becomes 0, and rank 0 becomes -1.
    return serviceRank == std::numeric_limits<std::int64_t>::min() ? std::numeric_limits<std::int32_t>::min()
                                                                   : clamp32(serviceRank - 1);
}

std::string upper(const char* key) { return XJUtilities::localize(key, true); }

}  // namespace

ExternalService* ExternalService::getInstance() {
    // The match reaches the services through its interface from the moment they exist.
    static ExternalService* instance = [] {
        auto* service = new ExternalService();
        XJMatchServices::set(service);
        return service;
    }();
    return instance;
}

// The leaderboard identifiers exist from the start, so callers never meet a missing manager before
// start-up ran.
ExternalService::ExternalService() : leaderboardManager(std::make_shared<XJLeaderboardManager>()) {}

// Detaches from both services, so neither calls back into a destroyed listener.
ExternalService::~ExternalService() {
    if (gameCenterService) gameCenterService->removeListener(this);
    if (multiplayerService) multiplayerService->removeListener(this);
}

// Order matters here. Game state and remote configuration load before the settings. The managers
// exist before initAnalytics and before the social services, whose sign-in notification feeds
// achievementManager. The leaderboard manager built by the constructor is replaced here.
void ExternalService::init() {
    GUIUtilities::initFontSizes();
    GameState::getInstance()->load();
    initRemoteConfig();
    settings = std::make_shared<XJSettings>();
    settings->load();
    achievementManager = std::make_shared<XJAchievementManager>();
    leaderboardManager = std::make_shared<XJLeaderboardManager>();
    initAnalytics();
    initializeSocial();
}

void ExternalService::initializeSocial() {
    // A missing factory, or one that returns null, leaves that service absent; the methods below
    // check for it before use.
    gameCenterService = serviceFactories.gameCenter ? serviceFactories.gameCenter() : nullptr;
    if (gameCenterService) {
        gameCenterService->addListener(this);
        // The silent sign-in at start-up: the game shows nothing.
        loginIntoSocialService([](bool) {}, false);
    }
    multiplayerService = serviceFactories.multiplayer ? serviceFactories.multiplayer() : nullptr;
    if (multiplayerService) multiplayerService->addListener(this);
    // Cleared first, so a second call does not pile up services; a loopback factory that yields
    // null leaves fewer than two, and findLoopbackMatch then answers with nulls.
    loopbackServices.clear();
    for (int i = 0; i < 2; ++i) {
        auto loopback = serviceFactories.loopback ? serviceFactories.loopback() : nullptr;
        if (!loopback) continue;
        loopback->setPlayerAlias(kLoopbackAliasPrefix + std::to_string(i));
        loopbackServices.push_back(std::move(loopback));
    }
}

void ExternalService::loginIntoSocialService(const std::function<void(bool)>& callback, bool showDialog) {
    // An already signed-in player is answered true at once, with no alert and no call to the
    // service.
    if (isLoggedIn()) {
        if (callback) callback(true);
        return;
    }
    if (!gameCenterService) {
        // Nothing to wait for, so no "signing in" alert that would stay behind.
        if (callback) callback(false);
        return;
    }
    // The alert appears only for an interactive sign-in and only if none is up, so overlapping
    // requests share one alert.
    if (showDialog && !loginAlert_) showLoginAlert();
    gameCenterService->login([this, showDialog, callback](const varko::gamecenter::LocalPlayer& player,
                                                          const GameCenterService::Error& error) {
        onLoginAnswer(player, error, showDialog, callback);
    });
}

void ExternalService::showLoginAlert() {
    XJAlert* alert = XJAlert::create();
    if (!alert) return;
    alert->initWithTitle(upper(XJTextKeys::online_logging_in_title), upper(XJTextKeys::online_logging_in_desc));
    alert->addCancelButton();
    // Dismissing the alert with its cancel button drops the reference, so a later answer finds no
    // alert to close.
    alert->onDismiss = [this](int) { loginAlert_ = nullptr; };
    loginAlert_.reset(alert);
    alert->show(true, nullptr);
}

void ExternalService::closeLoginAlert(bool animated) {
    // Taken first: the alert's own dismiss function clears the reference as well.
    XJAlert* alert = loginAlert_.get();
    loginAlert_ = nullptr;
    if (alert) alert->close(animated, -1);
}

void ExternalService::onLoginAnswer(const varko::gamecenter::LocalPlayer& player, const GameCenterService::Error& error,
                                    bool showDialog, const std::function<void(bool)>& callback) {
    // A success with an unauthenticated player still reports false. The success event is logged
    // only when a callback was given and the player is authenticated.
    if (error.isSuccess()) {
        // The sign-in is over either way: the "signing in" alert has nothing left to say.
        if (showDialog) closeLoginAlert(true);
        if (!callback) return;
        if (player.isAuthenticated) logAnalyticsEvent("game_center_login_success", {});
        callback(player.isAuthenticated);
        return;
    }
    // When an alert is closed here, it closes without animation, and the error alert that follows
    // then also appears without animation.
    bool animated = true;
    if (showDialog && loginAlert_) {
        closeLoginAlert(false);
        animated = false;
    }
    logAnalyticsEvent("game_center_login_failed", {{"error", error.message}});
    // A failed silent sign-in ends here, and its callback is never called.
    if (!showDialog) return;
    // A cancelled sign-in offers to open the service address instead of showing the error message.
    if (error.code == kSignInCancelledCode) {
        showSignInDisabledAlert(callback);
        return;
    }
    XJAlert::showAlert(
        upper(XJTextKeys::Error), error.message,
        [callback](int) {
            if (callback) callback(false);
        },
        animated, nullptr);
}

void ExternalService::showSignInDisabledAlert(const std::function<void(bool)>& callback) {
    XJAlert* alert = XJAlert::create();
    if (!alert) {
        if (callback) callback(false);
        return;
    }
    alert->initWithTitle(upper(XJTextKeys::game_center_disabled_title),
                         upper(XJTextKeys::game_center_disabled_description));
    alert->addButton(upper(XJTextKeys::SignIn), nullptr);
    alert->addButton(upper(XJTextKeys::Cancel), nullptr);
    // A result of 0 opens the service address; either way the callback hears false, because no
    // sign-in took place here.
    alert->onDismiss = [callback](int result) {
        if (result == 0) XJUtilities::openURL(kGameServiceURL);
        if (callback) callback(false);
    };
    alert->show(false, nullptr);
}

void ExternalService::onGameCenterLoginStateChanged(GameCenterService* /*service*/,
                                                    const varko::gamecenter::LocalPlayer& localPlayer,
                                                    const GameCenterService::Error& /*error*/) {
    // Each authenticated notification tells the game state. Achievements are loaded once per run,
    // or again after a failed load, and the avatar is requested only once.
    if (!localPlayer.isAuthenticated || !gameCenterService) return;
    GameState::getInstance()->onPlayerLoggedIn();
    if (!achievementsRequested_) {
        achievementsRequested_ = true;
        gameCenterService->loadAchievements([this](const std::vector<varko::gamecenter::Achievement>& achievements,
                                                   const GameCenterService::Error& error) {
            // A failed load is asked for again at the next sign-in notification.
            if (!error.isSuccess()) {
                achievementsRequested_ = false;
                return;
            }
            if (!achievementManager) return;
            std::vector<std::string> ids;
            ids.reserve(achievements.size());
            for (const auto& achievement : achievements) ids.push_back(achievement.identifier);
            achievementManager->addUnlocked(ids);
        });
    }
    if (!avatarRequested_) {
        avatarRequested_ = true;
        const std::string alias = localPlayer.alias;
        const std::string path = GameState::getAvatarPath();
        gameCenterService->loadPlayerImage(std::string(), path, [alias, path](const GameCenterService::Error&) {
            // Whatever the service answered, a photo already on disk is worth showing.
            try {
                // Errors from making the sprite are swallowed, so the player name below is still
                // set.
                if (dk::Sprite* sprite = dk::Sprite::create(path)) GameState::getInstance()->setAvatarSprite(sprite);
            } catch (const std::exception&) {
            }
            GameState::getInstance()->setPlayerName(alias);
        });
    }
}

bool ExternalService::isLoggedIn() const {
    return gameCenterService && gameCenterService->getLocalPlayer().isAuthenticated;
}

std::string ExternalService::getPlayerId() const {
    if (!gameCenterService) return std::string();
    const varko::gamecenter::LocalPlayer player = gameCenterService->getLocalPlayer();
    // An unauthenticated player yields an empty id, never the id of a previous player.
    return player.isAuthenticated ? player.playerID : std::string();
}

std::string ExternalService::getPlayerAlias() const {
    std::string alias;
    if (gameCenterService) {
        const varko::gamecenter::LocalPlayer player = gameCenterService->getLocalPlayer();
        if (player.isAuthenticated) alias = player.alias;
    }
    // The localized guest name stands in when there is no service, no sign-in or an empty alias.
    return alias.empty() ? XJUtilities::localize(XJTextKeys::Guest, true) : alias;
}

void ExternalService::findMatch(const XJMultiplayerRequest& request, const MatchCallback& callback) {
    if (!multiplayerService) {
        // With no multiplayer service, the callback gets a null match and a default error.
        if (callback) callback(nullptr, MultiplayerError{});
        return;
    }
    if (isLoggedIn()) {
        MatchRequest match;
        // Counts are raised to a floor, with min at least 2 and max at least min, so a request for
        // 1 to 1 becomes 2 to 2. The group for level 3 is (3 << 5) | 1 = 97.
        match.minPlayers = request.minPlayers < 2 ? 2 : request.minPlayers;
        match.maxPlayers = request.maxPlayers < match.minPlayers ? match.minPlayers : request.maxPlayers;
        // Players of different levels never meet: the platform only pairs equal groups.
        match.playerGroup = (static_cast<std::uint32_t>(request.level) << 5) | 1u;
        if (request.autoMatch) {
            multiplayerService->findAutoMatch(match, callback);
        } else {
            multiplayerService->findMatch(match, callback);
        }
        return;
    }
    // When not signed in, this signs in with the alert and, on success, re-enters findMatch, which
    // then takes the signed-in branch.
    loginIntoSocialService(
        [this, request, callback](bool signedIn) {
            if (signedIn) {
                findMatch(request, callback);
            } else if (callback) {
                // The search must not wait for an answer that cannot come.
                callback(nullptr, MultiplayerError{kSignInFailedCode, kSignInFailedMessage});
            }
        },
        true);
}

void ExternalService::findLoopbackMatch(const LoopbackCallback& callback) {
    if (loopbackServices.size() < 2) {
        // Before start-up there is nobody to pair with.
        if (callback) callback(nullptr, nullptr);
        return;
    }
    MatchRequest request;
    request.minPlayers = 2;
    request.maxPlayers = 2;
    auto first = loopbackServices[0];
    auto second = loopbackServices[1];
    // Only the first search's answer is used, and its result and error are ignored: the callback
    // gets whatever each service holds as its current match, and the second search's callback does
    // nothing.
    first->findAutoMatch(request, [first, second, callback](const MatchPtr&, const MultiplayerError&) {
        if (callback) callback(first->getCurrentMatch(), second->getCurrentMatch());
    });
    second->findAutoMatch(request, [](const MatchPtr&, const MultiplayerError&) {});
}

void ExternalService::cancelAutoMatch() {
    if (multiplayerService) multiplayerService->cancelAutoMatch();
}

void ExternalService::finishAutoMatch() {
    if (multiplayerService) multiplayerService->finishAutoMatch();
}

void ExternalService::onInvitationReceived(varko::multiplayer::MultiplayerService* /*service*/) {
    if (invitationReceivedCallback) invitationReceivedCallback();
}

void ExternalService::onInvitationLoaded(varko::multiplayer::MultiplayerService* /*service*/, const MatchPtr& match,
                                         const MultiplayerError& error) {
    if (!error.isSuccess()) {
        XJAlert::showAlert(upper(XJTextKeys::Error), error.message, nullptr, true, nullptr);
        return;
    }
    if (match && invitationCallback) invitationCallback(match);
}

void ExternalService::loadScores(const std::string& leaderboardId, const std::vector<std::string>& playerIds,
                                 const ScoresCallback& callback) {
    if (!isLoggedIn()) {
        // When not signed in, the answer is an empty list with the error flag set.
        if (callback) callback({}, true);
        return;
    }
    varko::gamecenter::Leaderboard request;
    request.query.leaderboardID = leaderboardId;
    request.query.playerIDs = playerIds;
    request.query.timeScope = kTodayScope;
    request.query.playerScope = kAllPlayersScope;
    request.query.rangeLocation = 1;
    request.query.rangeLength = kTopTen;
    // The service lives as long as the facade, which is never destroyed.
    std::shared_ptr<GameCenterService> service = gameCenterService;
    service->loadScores(
        request,
        [this, service, callback](const varko::gamecenter::Leaderboard& board, const GameCenterService::Error& error) {
            if (!error.isSuccess()) {
                if (callback) callback({}, true);
                return;
            }
            std::vector<std::string> ids;
            ids.reserve(board.scores.size());
            for (const auto& score : board.scores) ids.push_back(score.playerID);
            // A second request looks up the players of the listed scores to get their aliases; a
            // failure there also answers an empty list with the error flag.
            service->loadPlayers(
                ids,
                [this, scores = board.scores, local = board.localPlayerScore, callback](
                    std::vector<varko::gamecenter::Player> players, const GameCenterService::Error& playersError) {
                    if (!playersError.isSuccess()) {
                        if (callback) callback({}, true);
                        return;
                    }
                    // Each score goes with the player of the same id, so a player the service leaves out
                    // or answers out of order never lends his name to someone else's score.
                    const std::string localId = getPlayerId();
                    std::vector<ScoreInfo> entries;
                    bool localListed = false;
                    for (const auto& score : scores) {
                        for (const auto& player : players) {
                            if (player.playerID != score.playerID) continue;
                            // A score whose player is missing from the answer is dropped; values
                            // are clamped to 32 bits, and ranks become zero-based.
                            entries.emplace_back(player.playerID, player.alias, clamp32(score.value),
                                                 entryRank(score.rank));
                            localListed = localListed || player.playerID == localId;
                            break;
                        }
                    }
                    // The local score is appended only when the list left it out and the service
                    // reported one. It is filed under getPlayerId and getPlayerAlias, not under
                    // the board's own record.
                    if (!localListed && !local.playerID.empty()) {
                        entries.emplace_back(localId, getPlayerAlias(), clamp32(local.value), entryRank(local.rank));
                    }
                    if (callback) callback(std::move(entries), false);
                });
        });
}

void ExternalService::showAchievements() {
    loginIntoSocialService(
        [this](bool signedIn) {
            // A declined or failed sign-in shows nothing.
            if (signedIn && gameCenterService) gameCenterService->showAchievements(nullptr);
        },
        true);
}

void ExternalService::showLeaderboard() {
    loginIntoSocialService(
        [this](bool signedIn) {
            if (signedIn && gameCenterService) gameCenterService->showLeaderboards(std::string(), nullptr);
        },
        true);
}

void ExternalService::submitScore(const std::string& leaderboardId, std::int64_t score,
                                  const std::function<void(bool)>& callback) {
    // When not signed in, the answer is false, and the service is never contacted.
    if (!isLoggedIn()) {
        if (callback) callback(false);
        return;
    }
    varko::gamecenter::Score report;
    report.value = score;
    report.leaderboardIdentifier = leaderboardId;
    gameCenterService->reportScore(report, [callback](const GameCenterService::Error& error) {
        if (callback) callback(error.isSuccess());
    });
}

void ExternalService::submitAchievement(const std::string& achievementId, const std::function<void(bool)>& callback) {
    if (!isLoggedIn()) {
        if (callback) callback(false);
        return;
    }
    varko::gamecenter::Achievement achievement;
    achievement.identifier = achievementId;
    achievement.percentComplete = kCompletePercent;
    gameCenterService->reportAchievements({achievement}, [callback](const GameCenterService::Error& error) {
        if (callback) callback(error.isSuccess());
    });
}

void ExternalService::showRewardedVideo(bool /*flag*/, const std::function<void(bool)>& callback) {
    // No ad network: the reward is granted without a video.
    if (callback) callback(true);
}

void ExternalService::submitFieldScore(int fieldType, std::int64_t score) {
    if (!leaderboardManager) return;
    // The result is ignored; the manager maps the field type to its leaderboard.
    submitScore(leaderboardManager->getLeaderboardId(fieldType), score, [](bool) {});
}

void ExternalService::onTripleMultiplier() {
    if (achievementManager) achievementManager->onTripleMultiplier();
}

bool ExternalService::isRewardedVideoReady() const { return rewardedVideo && rewardedVideo->isReady(); }

void ExternalService::tryShowInterstitial(const std::shared_ptr<XJGameContext>& context,
                                          const std::function<void(bool)>& callback) {
    // With no ad provider set, every interstitial request is answered false at once.
    if (adService) {
        adService->tryShowInterstitial(AdProvider::Interstitial::general, context, callback);
    } else if (callback) {
        callback(false);
    }
}

void ExternalService::tryShowStandardInterstitial(const std::shared_ptr<XJGameContext>& context,
                                                  const std::function<void(bool)>& callback) {
    if (adService) {
        adService->tryShowInterstitial(AdProvider::Interstitial::standard, context, callback);
    } else if (callback) {
        callback(false);
    }
}

void ExternalService::showInterstitial(const std::shared_ptr<varko::ads::AdInterstitial>& ad,
                                       const std::function<void(bool)>& callback) {
    // Each call takes a new request number, so a timer from an older call finds a different number
    // and does nothing.
    ++interstitialRequest_;
    // Answered at once, a caller is owed nothing more: a later hiding must not answer it again.
    if (!ad) {
        pendingInterstitialCallback = nullptr;
        if (callback) callback(false);
        return;
    }
    if (!ad->isReady()) {
        pendingInterstitialCallback = nullptr;
        // An ad that is not ready starts loading for a later call, and this call fails.
        ad->load();
        if (callback) callback(false);
        return;
    }
    pendingInterstitialCallback = callback;
    // Cleared before show, so only a shown report that arrives after this point stops the timer.
    interstitialShown = false;
    const std::uint64_t request = interstitialRequest_;
    ad->show();
    // With no callback there is nothing to wait for, so no timer is set.
    if (!callback) return;
    // An ad that never comes up must not keep its caller waiting; the facade is never destroyed.
    varko::runOnMainQueue(
        [this, request] {
            // The timer gives up if a newer request took over, the ad reported itself shown, or
            // the hiding already answered. Otherwise the caller hears false after 500 ms.
            if (request != interstitialRequest_ || interstitialShown || !pendingInterstitialCallback) return;
            // Moved out and cleared before the call, so a callback that makes a new request keeps
            // that request's pending value.
            const std::function<void(bool)> pending = std::move(pendingInterstitialCallback);
            pendingInterstitialCallback = nullptr;
            pending(false);
        },
        kInterstitialShowCheckMs);
}

void ExternalService::onInterstitialShown(varko::ads::AdInterstitial* ad) {
    interstitialShown = true;
    // The engine set on the facade is used when present, else the shared instance.
    dkaudio::SimpleAudioEngine* audio = audioEngine ? audioEngine : dkaudio::SimpleAudioEngine::getInstance();
    // Music pauses and effects stop only while music is on; rendering stops either way until the
    // ad hides.
    if (settings && settings->isMusicOn()) {
        audio->pauseBackgroundMusic();
        audio->stopAllEffects();
    }
    dk::Director::getInstance()->stopAnimation();
    if (ad == nullptr) return;
    // Only the two known interstitials are logged; any other ad is shown without an event.
    if (ad == videoInterstitial.get()) {
        logAnalyticsEvent("interstitial_shown", {{"interstitial_type", "video"}});
    } else if (ad == standardInterstitial.get()) {
        logAnalyticsEvent("interstitial_shown", {{"interstitial_type", "standard"}});
    }
}

void ExternalService::onInterstitialHidden(varko::ads::AdInterstitial* ad) {
    // Rendering restarts first, so the pending callback runs with the director animating again.
    dk::Director::getInstance()->startAnimation();
    // With resetPolicyOnHide set, the policy of the interstitial that closed starts over.
    if (resetPolicyOnHide && ad != nullptr) {
        if (ad == videoInterstitial.get() && videoInterstitialPolicy) videoInterstitialPolicy->reset();
        if (ad == standardInterstitial.get() && standardInterstitialPolicy) standardInterstitialPolicy->reset();
    }
    if (pendingInterstitialCallback) {
        const std::function<void(bool)> pending = std::move(pendingInterstitialCallback);
        pendingInterstitialCallback = nullptr;
        pending(true);
    }
    if (settings && settings->isMusicOn()) {
        (audioEngine ? audioEngine : dkaudio::SimpleAudioEngine::getInstance())->resumeBackgroundMusic();
    }
    // Each hidden ad starts loading its next showing.
    if (ad != nullptr) ad->load();
}

void ExternalService::onRewardCompleted(varko::ads::AdInterstitial* /*ad*/, const varko::ads::AdReward& reward,
                                        const varko::ads::AdError& error) {
    // Logged for every completion, even with an error or with no caller waiting.
    logAnalyticsEvent("rewarded_completed", {});
    if (!pendingRewardCallback) return;
    const std::function<void(int)> pending = std::move(pendingRewardCallback);
    pendingRewardCallback = nullptr;
    // An ad error comes with its message; without one the video was watched.
    if (!error.message.empty()) {
        pending(0);
    } else {
        // An amount of 1 or more grants kRewardedAmount, 3; an amount of 0 stays 0.
        pending(reward.amount >= 1 ? kRewardedAmount : clamp32(reward.amount));
    }
}
