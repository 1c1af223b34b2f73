#include "game/services/ExternalService.h"

#include <exception>
#include <utility>

#include "engine/core/base/Log.h"
#include "engine/scene/sprites/Sprite.h"
#include "game/app/GameState.h"
#include "game/app/XJSettings.h"
#include "game/app/XJTextKeys.h"
#include "game/gui/GUIUtilities.h"
#include "game/match/support/XJUtilities.h"
#include "game/services/Analytics.h"
#include "game/services/XJAchievementManager.h"
#include "varko/gamecenter/GameCenterService.h"

namespace {

using varko::gamecenter::GameCenterService;
using varko::multiplayer::MatchRequest;
using varko::multiplayer::MultiplayerError;
using ScoreInfo = XJLeaderboardManager::ScoreInfo;

constexpr std::int32_t kTodayScope = 0;
constexpr std::int32_t kAllPlayersScope = 0;
constexpr std::int32_t kTopTen = 10;

// A sign-in the player cancelled, or one the platform no longer answers with its own screen.
constexpr std::int64_t kSignInCancelledCode = 2;
constexpr char kGameServiceURL[] = "gamecenter:";
constexpr char kLoopbackAliasPrefix[] = "Player";

// The low 32 bits, as a signed value.
std::int32_t low32(std::int64_t value) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(value)); }

// The service counts ranks from 1; an entry counts them from 0, as its position in a table does.
std::int32_t entryRank(std::int64_t serviceRank) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(serviceRank) - 1u);
}

std::string upper(const char* key) { return XJUtilities::localize(key, true); }

}  // namespace

ExternalService* ExternalService::getInstance() {
    static ExternalService* instance = new ExternalService();
    return instance;
}

// The leaderboard identifiers exist from the start, so callers never meet a missing manager before
// start-up ran.
ExternalService::ExternalService() : leaderboardManager(std::make_shared<XJLeaderboardManager>()) {}

ExternalService::~ExternalService() {
    if (gameCenterService) gameCenterService->removeListener(this);
    if (multiplayerService) multiplayerService->removeListener(this);
}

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
    gameCenterService = serviceFactories.gameCenter ? serviceFactories.gameCenter() : nullptr;
    if (gameCenterService) {
        gameCenterService->addListener(this);
        // The silent sign-in at start-up: the game shows nothing.
        loginIntoSocialService([](bool) {}, false);
    }
    multiplayerService = serviceFactories.multiplayer ? serviceFactories.multiplayer() : nullptr;
    if (multiplayerService) multiplayerService->addListener(this);
    loopbackServices.clear();
    for (int i = 0; i < 2; ++i) {
        auto loopback = serviceFactories.loopback ? serviceFactories.loopback() : nullptr;
        if (!loopback) continue;
        loopback->setPlayerAlias(kLoopbackAliasPrefix + std::to_string(i));
        loopbackServices.push_back(std::move(loopback));
    }
}

void ExternalService::loginIntoSocialService(const std::function<void(bool)>& callback, bool showDialog) {
    if (isLoggedIn()) {
        if (callback) callback(true);
        return;
    }
    if (!gameCenterService) {
        // Nothing to wait for, so no "signing in" alert that would stay behind.
        if (callback) callback(false);
        return;
    }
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
    if (error.isSuccess()) {
        // The sign-in is over either way: the "signing in" alert has nothing left to say.
        if (showDialog) closeLoginAlert(true);
        if (!callback) return;
        if (player.isAuthenticated) logAnalyticsEvent("game_center_login_success", {});
        callback(player.isAuthenticated);
        return;
    }
    bool animated = true;
    if (showDialog && loginAlert_) {
        closeLoginAlert(false);
        animated = false;
    }
    logAnalyticsEvent("game_center_login_failed", {{"error", error.message}});
    if (!showDialog) return;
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
    alert->onDismiss = [callback](int result) {
        if (result == 0) XJUtilities::openURL(kGameServiceURL);
        if (callback) callback(false);
    };
    alert->show(false, nullptr);
}

void ExternalService::onGameCenterLoginStateChanged(GameCenterService* /*service*/,
                                                    const varko::gamecenter::LocalPlayer& localPlayer,
                                                    const GameCenterService::Error& /*error*/) {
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
    return player.isAuthenticated ? player.playerID : std::string();
}

std::string ExternalService::getPlayerAlias() const {
    std::string alias;
    if (gameCenterService) {
        const varko::gamecenter::LocalPlayer player = gameCenterService->getLocalPlayer();
        if (player.isAuthenticated) alias = player.alias;
    }
    return alias.empty() ? XJUtilities::localize(XJTextKeys::Guest, true) : alias;
}

void ExternalService::findMatch(const XJMultiplayerRequest& request, const MatchCallback& callback) {
    if (!multiplayerService) {
        if (callback) callback(nullptr, MultiplayerError{});
        return;
    }
    if (isLoggedIn()) {
        MatchRequest match;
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
                            entries.emplace_back(player.playerID, player.alias, low32(score.value),
                                                 entryRank(score.rank));
                            localListed = localListed || player.playerID == localId;
                            break;
                        }
                    }
                    if (!localListed && !local.playerID.empty()) {
                        entries.emplace_back(localId, getPlayerAlias(), low32(local.value), entryRank(local.rank));
                    }
                    if (callback) callback(std::move(entries), false);
                });
        });
}

void ExternalService::showRewardedVideo(bool /*flag*/, const std::function<void(bool)>& callback) {
    if (callback) callback(true);
}

void ExternalService::submitAchievement(const std::string& id, const std::function<void(bool)>& callback) {
    if (!isLoggedIn()) {
        if (callback) callback(false);
        return;
    }
    varko::gamecenter::Achievement achievement;
    achievement.identifier = id;
    achievement.percentComplete = 100.0;
    gameCenterService->reportAchievements({achievement}, [callback](const GameCenterService::Error& error) {
        if (callback) callback(error.isSuccess());
    });
}

void ExternalService::submitScore(const std::string& leaderboardId, std::int64_t score,
                                  const std::function<void(bool)>& callback) {
    // Nobody can sign in yet, so every score is refused.
    dk::log("ExternalService: not signed in; score %lld for \"%s\" not submitted", static_cast<long long>(score),
            leaderboardId.c_str());
    if (callback) callback(false);
}
