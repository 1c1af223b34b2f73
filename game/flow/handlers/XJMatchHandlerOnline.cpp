#include "game/flow/handlers/XJMatchHandlerOnline.h"

#include <algorithm>
#include <utility>

#include "engine/core/base/Log.h"
#include "engine/scene/sprites/Sprite.h"
#include "game/app/XJTextKeys.h"
#include "game/flow/PWMessagePlayAgain.h"
#include "game/flow/XJHandshakeCheck.h"
#include "game/flow/XJWaitEstimate.h"
#include "game/match/model/XJGameConfiguration.h"
#include "game/match/model/XJPlayerModel.h"
#include "game/match/support/XJUtilities.h"
#include "game/match/world/XJGameContext.h"
#include "game/presentation/XJAlert.h"
#include "game/presentation/screens/XJVersusScene.h"
#include "game/services/ExternalService.h"
#include "varko/multiplayer/MultiplayerMatch.h"

using varko::multiplayer::MultiplayerError;
using varko::multiplayer::MultiplayerMatch;

namespace {

// A reason may quote the peer's text: it is logged on one line, without control characters.
std::string printable(std::string text) {
    for (char& c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) c = '?';
    }
    return text;
}

}  // namespace

XJMatchHandlerOnline::MatchEvents XJMatchHandlerOnline::MatchEvents::web() {
    MatchEvents events;
    events.expectedTimeForMatch = [](const XJMultiplayerRequest& request,
                                     const std::function<void(const XJNetworkUtils::ExpectedTimeData&)>& callback) {
        XJNetworkUtils::getInstance()->expectedTimeForMatch(request, callback);
    };
    events.endMatch = [](const XJMultiplayerRequest& request, XJNetworkUtils::Reason reason) {
        XJNetworkUtils::getInstance()->endMatch(request, reason);
    };
    return events;
}

XJMatchHandlerOnline::XJMatchHandlerOnline(const XJMultiplayerRequest& request,
                                           std::shared_ptr<XJGameConfiguration> configuration)
    : XJMatchHandler(std::move(configuration)), request_(request) {}

XJMatchHandlerOnline::~XJMatchHandlerOnline() {
    // The platform match may outlive the handler; it must not call back into it.
    if (localPlayerState_ && localPlayerState_->match && localPlayerState_->match->getMatch()) {
        localPlayerState_->match->getMatch()->removeListener(this);
    }
}

void XJMatchHandlerOnline::run() {
    XJMatchHandler::run();
    runToken_ = std::make_shared<int>(0);
    // A run after an earlier one keeps nothing of it.
    players_.clear();
    localPlayerState_.reset();
    handshakeDocument_.reset();
    prepareGame();

    auto model = createLocalPlayerModel(configuration->playerSetup);
    model->kind = XJPlayerKind::local;
    // The level searched travels in the handshake, so the peer can hold it against its own.
    model->level = request_.level;

    auto local = std::make_shared<PlayerState>();
    local->handshake.random1 = static_cast<std::int32_t>(XJUtilities::randomInt(1, kMaxRandom));
    local->handshake.random2 = static_cast<std::int32_t>(XJUtilities::randomInt(1, kMaxRandom));
    if (context) local->handshake.model = context->model;
    local->handshake.player = model;
    local->handshake.invited = !request_.autoMatch || request_.invitation != nullptr;
    local->stage = 2;
    local->connected = true;
    localPlayerState_ = local;
    players_.push_back(local);

    if (configuration->vsComputer) {
        fallbackFakeMltplr();
        return;
    }

    std::vector<std::shared_ptr<XJPlayerModel>> slots(static_cast<std::size_t>(std::max(request_.maxPlayers, 1)));
    slots.front() = model;
    createVersusScene(slots);
    if (versusScene) versusScene->showSearching();
    showVersus();
    onlineState_ = OnlineState::Searching;

    if (request_.invitation) {
        timeout(kInvitationDelay, kInvitationTimer,
                [this] { findMatchResult(request_.invitation, MultiplayerError{}); });
    } else {
        searchOnlineMatch();
    }
    if (request_.autoMatch && !request_.invitation) estimateWaitingTime();
}

void XJMatchHandlerOnline::searchOnlineMatch() {
    std::weak_ptr<int> alive = runToken_;
    ExternalService::getInstance()->findMatch(
        request_, [this, alive](const std::shared_ptr<MultiplayerMatch>& match, const MultiplayerError& error) {
            if (alive.expired()) return;
            findMatchResult(match, error);
        });
}

void XJMatchHandlerOnline::estimateWaitingTime() {
    if (!matchEvents.expectedTimeForMatch) return;
    std::weak_ptr<int> alive = runToken_;
    matchEvents.expectedTimeForMatch(request_, [this, alive](const XJNetworkUtils::ExpectedTimeData& data) {
        if (alive.expired()) return;
        applyExpectedTime(data);
    });
}

void XJMatchHandlerOnline::applyExpectedTime(const XJNetworkUtils::ExpectedTimeData& data) {
    matchEndPending_ = true;
    request_.allowBot = data.allowBot;
    const XJWaitEstimate estimate = XJWaitEstimate::from(data, request_.longerBotWait);
    fallbackDelay_ = estimate.fallbackDelay;
    if (onlineState_ != OnlineState::Searching) return;
    if (versusScene) {
        versusScene->showExpectedTime(fallbackDelay_ + static_cast<std::int32_t>(XJUtilities::randomInt(3, 8)));
    }
    if (request_.allowBot) startFallbackTimeout();
}

void XJMatchHandlerOnline::findMatchResult(const std::shared_ptr<MultiplayerMatch>& match,
                                           const MultiplayerError& error) {
    if (error.isSuccess()) {
        if (!match) return;
        onlineState_ = OnlineState::Matched;
        setupMatch(match);
        if (request_.maxPlayers == 2) cancelFallbackTimeout();
        return;
    }
    cancelFallbackTimeout();
    onlineState_ = OnlineState::Searching;
    showMatchmakingError(error.message);
}

void XJMatchHandlerOnline::showMatchmakingError(const std::string& message) {
    auto* alert = XJAlert::create();
    if (!alert) return;
    alert->initWithTitle(XJUtilities::localize(XJTextKeys::Error, true), message);
    alert->addRetryButton();
    alert->addExitButton();
    std::weak_ptr<int> alive = runToken_;
    alert->onDismiss = [this, alive](int result) {
        if (alive.expired()) return;
        if (result == 0) {
            matchmakingStopped_ = false;
            searchOnlineMatch();
            if (fallbackDelay_ != 0) startFallbackTimeout();
        } else {
            exit(false);
        }
    };
    alert->show(true, versusScene);
}

void XJMatchHandlerOnline::setupMatch(const std::shared_ptr<MultiplayerMatch>& match) {
    reportMatchEnd(XJNetworkUtils::REASON_PLAY);
    onlineState_ = OnlineState::Matched;
    auto wrapper = std::make_shared<XJMultiplayerMatch>(match);
    localPlayerState_->match = wrapper;
    const auto& model = localPlayerState_->handshake.player;
    model->match = wrapper;
    model->playerId = match->getLocalPlayerID();
    match->addListener(this);
    match->start();
    sendHandshake();
    startHandhsakeBroadcast();
}

void XJMatchHandlerOnline::sendHandshake() {
    if (!localPlayerState_ || !localPlayerState_->match) return;
    if (!handshakeDocument_) handshakeDocument_ = localPlayerState_->handshake.toJson();
    setHandshakeEt(0, handshakeDocument_);
    localPlayerState_->match->send(handshakeDocument_);
}

void XJMatchHandlerOnline::startHandhsakeBroadcast() {
    if (broadcasting_) return;
    broadcasting_ = true;
    interval(kHandshakePeriod, kHandshakeTimer, [this] { sendHandshake(); });
}

void XJMatchHandlerOnline::stopHandshakeBroadcast() {
    if (!broadcasting_) return;
    broadcasting_ = false;
    unschedule(kHandshakeTimer);
}

void XJMatchHandlerOnline::onMessage(const std::shared_ptr<rapidjson::Document>& document,
                                     const std::string& senderId) {
    const std::int32_t type = XJMessage::getType(document);
    const auto player = findPlayerState(senderId);
    if (type == XJMessageHandshake::kType) {
        // A known sender repeats its handshake (the local one hears its own broadcast).
        if (!player) processHandshakeReived(document, senderId);
        return;
    }
    if (type == XJMessage::kTypePlayerLeft && player) {
        if (player == localPlayerState_) {
            XJMatchHandler::onMessage(document, senderId);
        } else {
            player->connected = false;
            handlePlayerDisconnected(player);
        }
        return;
    }
    if (type == PWMessagePlayAgain::kType && player) {
        onPlayAgainMessage(player);
        return;
    }
    XJMatchHandler::onMessage(document, senderId);
}

std::shared_ptr<XJMatchHandlerOnline::PlayerState> XJMatchHandlerOnline::findPlayerState(
    const std::string& playerId) const {
    if (localPlayerState_ && localPlayerState_->match && localPlayerState_->match->getMatch() &&
        playerId == localPlayerState_->match->getMatch()->getLocalPlayerID()) {
        return localPlayerState_;
    }
    for (const auto& player : players_) {
        if (player->handshake.player && player->handshake.player->playerId == playerId) return player;
    }
    return nullptr;
}

void XJMatchHandlerOnline::processHandshakeReived(const std::shared_ptr<rapidjson::Document>& document,
                                                  const std::string& senderId) {
    const auto& wrapper = localPlayerState_ ? localPlayerState_->match : nullptr;
    const std::shared_ptr<MultiplayerMatch> match = wrapper ? wrapper->getMatch() : nullptr;
    XJHandshakeCheck::Situation situation;
    if (match) {
        situation.matchPlayerIds = match->getPlayerIDs();
        situation.localId = match->getLocalPlayerID();
    }
    situation.gathering = onlineState_ == OnlineState::Searching || onlineState_ == OnlineState::Matched;
    situation.remoteRecords = players_.size() - (localPlayerState_ ? 1 : 0);
    situation.request = &request_;
    auto record = std::make_shared<PlayerState>();
    std::string why;
    if (!match || !XJHandshakeCheck::accept(document, senderId, situation, record->handshake, &why)) {
        dk::log("Handshake from a peer dropped: %s", match ? printable(why).c_str() : "no match");
        return;
    }
    record->connected = true;
    const auto& model = record->handshake.player;
    model->playerId = senderId;
    model->kind = XJPlayerKind::remote;
    record->stage = 1;
    players_.push_back(record);

    std::weak_ptr<int> alive = runToken_;
    auto settle = [this, alive, record] {
        if (alive.expired()) return;
        record->stage = 2;
        if (versusScene) versusScene->setOpponent(record->handshake.player);
        checkAllPlayersReady();
    };
    match->requestPlayersInfo(
        {senderId}, true,
        [alive, record, settle](const std::vector<MultiplayerMatch::PlayerInfo>& infos, const MultiplayerError& error) {
            if (alive.expired()) return;
            if (!error.isSuccess() || infos.empty()) {
                settle();
                return;
            }
            XJUtilities::spriteFromURL(infos.front().avatarPath, [alive, record, settle](dk::Sprite* sprite) {
                if (alive.expired()) return;
                if (sprite) record->handshake.player->setAvatar(sprite);
                settle();
            });
        });
}

void XJMatchHandlerOnline::checkAllPlayersReady() {
    std::int32_t ready = 0;
    for (const auto& player : players_) {
        if (player->connected && player->stage == 2) ++ready;
    }
    if (ready < request_.maxPlayers) return;
    onlineState_ = OnlineState::PreMatch;
    startOnlinePreMatch();
}

void XJMatchHandlerOnline::stopMatchmaking() {
    if (matchmakingStopped_) return;
    if (players_.size() < 2) {
        ExternalService::getInstance()->cancelAutoMatch();
    } else {
        ExternalService::getInstance()->finishAutoMatch();
    }
    matchmakingStopped_ = true;
}

void XJMatchHandlerOnline::reportMatchEnd(XJNetworkUtils::Reason reason) {
    if (!matchEndPending_) return;
    matchEndPending_ = false;
    if (matchEvents.endMatch) matchEvents.endMatch(request_, reason);
}

void XJMatchHandlerOnline::handlePlayerDisconnected(const std::shared_ptr<PlayerState>& player) {
    if (!player || player == localPlayerState_) return;
    playerLost_ = true;
    // STAND-IN: what a lost player means once the players are ready (the message on the versus
    // screen, the error dialog during play) comes with the online match run.
}

void XJMatchHandlerOnline::onPlayerStateChanged(MultiplayerMatch* /*match*/, const std::string& playerId, int state) {
    const auto player = findPlayerState(playerId);
    const bool connected = state == 1;
    if (!player || player->connected == connected) return;
    player->connected = connected;
    if (!connected) {
        handlePlayerDisconnected(player);
    } else if (player != localPlayerState_) {
        playerLost_ = false;
    }
}

void XJMatchHandlerOnline::matchFailed(MultiplayerMatch* /*match*/, const MultiplayerError& error) {
    playerLost_ = true;
    if (versusScene) versusScene->showMessage("Error: " + error.message);
    // STAND-IN: the error dialog of a failure during the pre-match or the game comes with the online
    // match run.
}

void XJMatchHandlerOnline::exit(bool showResults) {
    if (!showResults) {
        if (onlineState_ == OnlineState::Searching) stopMatchmaking();
        reportMatchEnd(XJNetworkUtils::REASON_EXIT);
        if (localPlayerState_ && localPlayerState_->match && localPlayerState_->match->getMatch()) {
            const auto match = localPlayerState_->match->getMatch();
            match->removeAllListeners();
            match->disconnect();
        }
        runToken_.reset();
        cancelFallbackTimeout();
    }
    unschedule(kPreMatchTimer);
    unschedule(kPreMatchDelayTimer);
    unschedule(kHandshakeTimer);
    broadcasting_ = false;
    XJMatchHandler::exit(showResults);
}

void XJMatchHandlerOnline::startOnlineGame() {
    // STAND-IN: the analytics, the rematch flags and the versus message come with the online match run.
    onlineState_ = OnlineState::Playing;
    showGame();
}

void XJMatchHandlerOnline::startOnlinePreMatch() {
    // STAND-IN: the players' order, the pre-match pause and the game come with the online match run.
}

void XJMatchHandlerOnline::onPlayAgainMessage(const std::shared_ptr<PlayerState>& player) {
    // STAND-IN: rematches come with the online match run.
    if (player) player->wantsRematch = true;
}
