/*
 * Drives a network match from search to rematch. run resets the state of the run, builds the local
 * record, and then either hands off to the computer fallback or shows the versus screen and
 * searches (or takes up an invitation after a short delay). A found match is wrapped and the local
 * handshake is sent every kHandshakePeriod. Each accepted peer handshake adds a record, which
 * becomes ready once its player info and avatar are fetched. When maxPlayers records are ready,
 * players_ is sorted and a pre-match pause starts the game. Asynchronous answers hold runToken_
 * weakly, so exit(false) or a new run silences every answer of the old run.
 */
#include "game/flow/handlers/XJMatchHandlerOnline.h"

#include <algorithm>
#include <utility>

#include "engine/core/base/Log.h"
#include "engine/scene/sprites/Sprite.h"
#include "game/flow/XJHandshakeCheck.h"
#include "game/flow/XJWaitEstimate.h"
#include "game/flow/handlers/XJPlayerOrder.h"
#include "game/gui/dialogs/XJAlert.h"
#include "game/match/control/XJGameController.h"
#include "game/match/control/XJPlayer.h"
#include "game/match/control/XJScoreModel.h"
#include "game/match/model/XJGameConfiguration.h"
#include "game/match/model/XJPlayerModel.h"
#include "game/match/online/PWMessagePlayAgain.h"
#include "game/match/online/XJMessageScoreSync.h"
#include "game/match/support/XJTextKeys.h"
#include "game/match/support/XJUtilities.h"
#include "game/match/world/XJGame.h"
#include "game/match/world/XJGameContext.h"
#include "game/presentation/screens/XJVersusScene.h"
#include "game/services/Analytics.h"
#include "game/services/ExternalService.h"
#include "game/services/state/GameState.h"
#include "varko/multiplayer/MultiplayerMatch.h"
#include "varko/multiplayer/PeerLogLimiter.h"

using varko::multiplayer::MultiplayerError;
using varko::multiplayer::MultiplayerMatch;

namespace {

// Where the log limiter counts the lines of peers not taken up as players: the id such a peer gives
// is its own word, new with every connection if it likes, so they all share one place.
constexpr const char* kPeersNotJoined = "not joined";

// A reason may quote the peer's text: it is logged on one line, without control characters.
std::string printable(std::string text) {
    // Every byte below 0x20 and DEL becomes '?', so "a\nb" is logged as "a?b". Bytes of 0x80 and
    // above are left as they are.
    for (char& c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) c = '?';
    }
    return text;
}

}  // namespace

// Both hooks look up the XJNetworkUtils singleton at call time. Either hook may be replaced, and
// estimateWaitingTime and reportMatchEnd skip an empty one.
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
    // A new token makes every weak copy held by the answers of an earlier run expire, so a late
    // search result or estimate from that run is dropped.
    runToken_ = std::make_shared<int>(0);
    // A run after an earlier one keeps nothing of it.
    players_.clear();
    localPlayerState_.reset();
    // Reset so that sendHandshake builds the document again from this run's handshake and its new
    // random numbers.
    handshakeDocument_.reset();
    prepareGame();

    auto model = createLocalPlayerModel(configuration->playerSetup);
    model->kind = XJPlayerKind::local;
    // The level searched travels in the handshake, so the peer can hold it against its own.
    model->level = request_.level;

    auto local = std::make_shared<PlayerState>();
    // Both numbers are drawn afresh in 1..kMaxRandom on every run and travel with the handshake.
    local->handshake.random1 = static_cast<std::int32_t>(XJUtilities::randomInt(1, kMaxRandom));
    local->handshake.random2 = static_cast<std::int32_t>(XJUtilities::randomInt(1, kMaxRandom));
    if (context) local->handshake.model = context->model;
    local->handshake.player = model;
    // The player counts as invited unless this is a plain auto-match: a request without
    // auto-matching, or one that holds an invitation, is invited.
    local->handshake.invited = !request_.autoMatch || request_.invitation != nullptr;
    // The local record is ready (stage 2) and connected from the start, so it counts toward the
    // maxPlayers total in checkAllPlayersReady.
    local->stage = 2;
    local->connected = true;
    localPlayerState_ = local;
    players_.push_back(local);

    // Against the computer there is no search: none of the versus search, the invitation timer or
    // the estimate below runs.
    if (configuration->vsComputer) {
        fallbackFakeMltplr();
        return;
    }

    // There is one slot per expected player, and at least one when maxPlayers is zero or negative.
    // The local model goes first and the rest stay empty, so maxPlayers 2 gives {local, null}.
    std::vector<std::shared_ptr<XJPlayerModel>> slots(static_cast<std::size_t>(std::max(request_.maxPlayers, 1)));
    slots.front() = model;
    createVersusScene(slots);
    if (versusScene) versusScene->showSearching();
    showVersus();
    onlineState_ = OnlineState::Searching;

    // An invitation already carries its match. After kInvitationDelay (0.2 s) it goes through
    // findMatchResult as a success with an empty error, and exit(false) unschedules that timer.
    if (request_.invitation) {
        timeout(kInvitationDelay, kInvitationTimer,
                [this] { findMatchResult(request_.invitation, MultiplayerError{}); });
    } else {
        searchOnlineMatch();
    }
    // The estimate is asked for only when auto-matching without an invitation. Its answer is what
    // sets fallbackDelay_ and may arm the substitute timer.
    if (request_.autoMatch && !request_.invitation) estimateWaitingTime();
}

void XJMatchHandlerOnline::searchOnlineMatch() {
    // The callback captures this as a raw pointer. runToken_ is a member, so its weak copy also
    // expires when the handler is destroyed, and a late answer is ignored.
    std::weak_ptr<int> alive = runToken_;
    ExternalService::getInstance()->findMatch(
        request_, [this, alive](const std::shared_ptr<MultiplayerMatch>& match, const MultiplayerError& error) {
            if (alive.expired()) return;
            findMatchResult(match, error);
        });
}

void XJMatchHandlerOnline::estimateWaitingTime() {
    // With an empty hook there is no estimate: fallbackDelay_ stays 0 and no substitute timer is
    // armed from here.
    if (!matchEvents.expectedTimeForMatch) return;
    std::weak_ptr<int> alive = runToken_;
    matchEvents.expectedTimeForMatch(request_, [this, alive](const XJNetworkUtils::ExpectedTimeData& data) {
        if (alive.expired()) return;
        applyExpectedTime(data);
    });
}

void XJMatchHandlerOnline::applyExpectedTime(const XJNetworkUtils::ExpectedTimeData& data) {
    // From here on a match end is owed to the service. reportMatchEnd sends it once: REASON_PLAY
    // when a match is set up, or REASON_EXIT when leaving.
    matchEndPending_ = true;
    request_.allowBot = data.allowBot;
    const XJWaitEstimate estimate = XJWaitEstimate::from(data, request_.longerBotWait);
    fallbackDelay_ = estimate.fallbackDelay;
    // The delay is stored even after a match was found, so a later searchAgain or retry can arm
    // the substitute timer with it. Only the display and the timer need the Searching state.
    if (onlineState_ != OnlineState::Searching) return;
    if (versusScene) {
        // The figure shown is the fallback delay plus a draw from randomInt(3, 8); for example, a
        // delay of 20 with a draw of 3 shows 23.
        versusScene->showExpectedTime(fallbackDelay_ + static_cast<std::int32_t>(XJUtilities::randomInt(3, 8)));
    }
    if (request_.allowBot) startFallbackTimeout();
}

void XJMatchHandlerOnline::findMatchResult(const std::shared_ptr<MultiplayerMatch>& match,
                                           const MultiplayerError& error) {
    if (error.isSuccess()) {
        // A success without a match changes nothing here.
        if (!match) return;
        onlineState_ = OnlineState::Matched;
        setupMatch(match);
        // With two players the single peer has arrived, so the substitute timer is cancelled. With
        // more players it keeps running while the rest gather.
        if (request_.maxPlayers == 2) cancelFallbackTimeout();
        return;
    }
    // A failed search cancels the substitute timer and offers retry or exit.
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
        // Result 0 searches again and re-arms the substitute timer when a delay is known. Any
        // other result leaves without results.
        if (result == 0) {
            // Cleared so that a later exit still cancels this new search through stopMatchmaking.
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
    // The owed match end goes out as REASON_PLAY, at most once for each applied estimate.
    reportMatchEnd(XJNetworkUtils::REASON_PLAY);
    onlineState_ = OnlineState::Matched;
    // The local record and the local model share one wrapper. findPlayerState, dispatchMessage and
    // the destructor reach the platform match through it.
    auto wrapper = std::make_shared<XJMultiplayerMatch>(match);
    localPlayerState_->match = wrapper;
    const auto& model = localPlayerState_->handshake.player;
    model->match = wrapper;
    model->playerId = match->getLocalPlayerID();
    match->addListener(this);
    match->start();
    sendHandshake();
    startHandhsakeBroadcast();
    // If no handshake is accepted within kPeerWait (4 × 2 s = 8 s), the match is given up.
    // processHandshakeReived unschedules this timer on the first accepted handshake.
    timeout(kPeerWait, kPeerWaitTimer, [this] {
        if (onlineState_ == OnlineState::Matched) searchAgain("no handshake that may join arrived");
    });
}

void XJMatchHandlerOnline::searchAgain(const char* why) {
    // A peer that connects and leaves over and over is a new attempt each time: the attempts share
    // one place in the peers' log limiter.
    varko::multiplayer::logFromPeer(kPeersNotJoined, "Match given up before the game: %s; searching again", why);
    // Every trace of the match found is removed: the peer-wait timer, the broadcast, the listener
    // and connection, both references to the wrapper, the cached document, and every record but
    // the local one.
    unschedule(kPeerWaitTimer);
    stopHandshakeBroadcast();
    if (localPlayerState_ && localPlayerState_->match) {
        if (const auto match = localPlayerState_->match->getMatch()) {
            match->removeListener(this);
            match->disconnect();
        }
        localPlayerState_->match.reset();
        if (localPlayerState_->handshake.player) localPlayerState_->handshake.player->match.reset();
    }
    handshakeDocument_.reset();
    std::erase_if(players_, [this](const auto& player) { return player != localPlayerState_; });
    // The lost peer belonged to the abandoned match, so it must not hold back the next game's
    // start.
    playerLost_ = false;
    onlineState_ = OnlineState::Searching;
    if (versusScene) versusScene->showSearching();
    matchmakingStopped_ = false;
    searchOnlineMatch();
    if (fallbackDelay_ != 0) startFallbackTimeout();
}

void XJMatchHandlerOnline::sendHandshake() {
    if (!localPlayerState_ || !localPlayerState_->match) return;
    // The document is built once from the local handshake and cached. run and searchAgain clear
    // it. setHandshakeEt(0, ...) is applied to the cached document before every send.
    if (!handshakeDocument_) handshakeDocument_ = localPlayerState_->handshake.toJson();
    setHandshakeEt(0, handshakeDocument_);
    localPlayerState_->match->send(handshakeDocument_);
}

void XJMatchHandlerOnline::startHandhsakeBroadcast() {
    // The flag turns repeated calls into no-ops. stopHandshakeBroadcast clears it so the broadcast
    // can start again.
    if (broadcasting_) return;
    broadcasting_ = true;
    interval(kHandshakePeriod, kHandshakeTimer, [this] { sendHandshake(); });
}

void XJMatchHandlerOnline::stopHandshakeBroadcast() {
    if (!broadcasting_) return;
    broadcasting_ = false;
    unschedule(kHandshakeTimer);
}

void XJMatchHandlerOnline::onDataReceived(MultiplayerMatch*, const std::shared_ptr<MultiplayerMatch::Data>& data,
                                          const std::string& senderId) {
    // Known players are logged under their own id. Every other sender shares one limiter key,
    // since its id is only its own claim. logKey refers either to senderId or to this static
    // string, and both outlive the call.
    static const std::string notJoined = kPeersNotJoined;
    const std::string& logKey = findPlayerState(senderId) ? senderId : notJoined;
    if (auto document = XJMultiplayerMatch::decodeFrom(data, logKey)) onMessage(document, senderId);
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
        } else if (player->connected) {
            // The platform may already have said so: one loss, one reaction. A player who says it
            // has left is held to it: nothing more of it is heard.
            player->connected = false;
            // The platform match is closed too. The listener is removed first, so the disconnect's
            // callbacks no longer reach this handler.
            if (localPlayerState_ && localPlayerState_->match) {
                if (const auto match = localPlayerState_->match->getMatch()) {
                    match->removeListener(this);
                    match->disconnect();
                }
            }
            handlePlayerDisconnected(player);
        }
        return;
    }
    // A rematch request counts only from a known player. One from an unknown sender falls through
    // to the base handler.
    if (type == PWMessagePlayAgain::kType && player) {
        onPlayAgainMessage(player);
        return;
    }
    XJMatchHandler::onMessage(document, senderId);
}

void XJMatchHandlerOnline::dispatchMessage(const std::shared_ptr<rapidjson::Document>& document,
                                           const std::string& senderId) {
    // The wrapper holds messages until startOnlinePreMatch fills context->players with models
    // bound to it. Once any context model shares the wrapper, or there is no wrapper, the base
    // handler dispatches.
    const std::shared_ptr<XJMultiplayerMatch> wrapper = localPlayerState_ ? localPlayerState_->match : nullptr;
    const bool playersSet = context &&
        std::any_of(context->players.begin(), context->players.end(),
                    [&wrapper](const auto& model) { return model && model->match == wrapper; });
    if (!wrapper || playersSet) {
        XJMatchHandler::dispatchMessage(document, senderId);
        return;
    }
    // The peer's game may have reached its play while this one still shows the versus screen: what
    // it sends waits with the wrapper until this side's match starts it.
    if (findPlayerState(senderId)) {
        wrapper->deliver(document, senderId);
        return;
    }
    varko::multiplayer::logFromPeer(kPeersNotJoined, "Message of a peer not taken up as a player dropped");
}

std::shared_ptr<XJMatchHandlerOnline::PlayerState> XJMatchHandlerOnline::findPlayerState(
    const std::string& playerId) const {
    if (localPlayerState_ && localPlayerState_->match && localPlayerState_->match->getMatch() &&
        playerId == localPlayerState_->match->getMatch()->getLocalPlayerID()) {
        return localPlayerState_;
    }
    // A linear search by the id each model carries. A record whose handshake has no player is
    // skipped, and an unknown id gives null.
    for (const auto& player : players_) {
        if (player->handshake.player && player->handshake.player->playerId == playerId) return player;
    }
    return nullptr;
}

void XJMatchHandlerOnline::processHandshakeReived(const std::shared_ptr<rapidjson::Document>& document,
                                                  const std::string& senderId) {
    // Without a platform match there are no ids to check against, so the handshake is dropped and
    // logged as "no match".
    const auto& wrapper = localPlayerState_ ? localPlayerState_->match : nullptr;
    const std::shared_ptr<MultiplayerMatch> match = wrapper ? wrapper->getMatch() : nullptr;
    XJHandshakeCheck::Situation situation;
    if (match) {
        situation.matchPlayerIds = match->getPlayerIDs();
        situation.localId = match->getLocalPlayerID();
    }
    // The checker is told whether players are still being gathered (Searching or Matched) and how
    // many remote records exist; for example, players_ {local, peer} gives 1.
    situation.gathering = onlineState_ == OnlineState::Searching || onlineState_ == OnlineState::Matched;
    situation.remoteRecords = players_.size() - (localPlayerState_ ? 1 : 0);
    situation.request = &request_;
    // accept fills this record's handshake, and only an accepted record is kept.
    auto record = std::make_shared<PlayerState>();
    std::string why;
    if (!match || !XJHandshakeCheck::accept(document, senderId, situation, record->handshake, &why)) {
        // Players never come here (their handshakes are repeats): the sender is not one, and its id
        // is only its word.
        varko::multiplayer::logFromPeer(kPeersNotJoined, "Handshake from a peer dropped: %s",
                                        match ? printable(why).c_str() : "no match");
        return;
    }
    record->connected = true;
    const auto& model = record->handshake.player;
    // The player id is the platform's sender id, not anything the handshake claims.
    model->playerId = senderId;
    model->kind = XJPlayerKind::remote;
    // Stage 1 lasts until the player-info answer. settle moves the record to 2 whatever that
    // answer is, so a failed lookup or a missing avatar does not block the start.
    record->stage = 1;
    players_.push_back(record);
    unschedule(kPeerWaitTimer);

    std::weak_ptr<int> alive = runToken_;
    // settle holds the record, so the record stays alive until settle runs. The token check stops
    // settle after exit or a new run.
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
            // The avatar comes from the first info's path. A null sprite leaves the avatar unset,
            // and the record still settles.
            XJUtilities::spriteFromURL(infos.front().avatarPath, [alive, record, settle](dk::Sprite* sprite) {
                if (alive.expired()) return;
                if (sprite) record->handshake.player->setAvatar(sprite);
                settle();
            });
        });
}

void XJMatchHandlerOnline::checkAllPlayersReady() {
    // Counts the connected stage-2 records, the local one included; for example, maxPlayers 2
    // needs the local record and one settled peer.
    std::int32_t ready = 0;
    for (const auto& player : players_) {
        if (player->connected && player->stage == 2) ++ready;
    }
    if (ready < request_.maxPlayers) return;
    onlineState_ = OnlineState::PreMatch;
    // The order takes the request's auto-match and invitation flags and the local handshake.
    // startOnlinePreMatch then takes its match model from the first sorted record and its players
    // from the first two.
    const XJPlayerOrder order({request_.autoMatch, request_.invitation != nullptr},
                              localPlayerState_ ? &localPlayerState_->handshake : nullptr);
    std::sort(players_.begin(), players_.end(),
              [&order](const auto& a, const auto& b) { return order(a->handshake, b->handshake); });
    startOnlinePreMatch();
}

void XJMatchHandlerOnline::stopMatchmaking() {
    if (matchmakingStopped_) return;
    // With fewer than two records nobody was found, so the auto-match is cancelled; otherwise it
    // is finished. The flag prevents a second call until a retry or searchAgain clears it.
    if (players_.size() < 2) {
        ExternalService::getInstance()->cancelAutoMatch();
    } else {
        ExternalService::getInstance()->finishAutoMatch();
    }
    matchmakingStopped_ = true;
}

void XJMatchHandlerOnline::reportMatchEnd(XJNetworkUtils::Reason reason) {
    // Sent at most once for each estimate answer, since applyExpectedTime sets the flag. If no
    // estimate ever arrived, nothing is sent.
    if (!matchEndPending_) return;
    matchEndPending_ = false;
    if (matchEvents.endMatch) matchEvents.endMatch(request_, reason);
}

void XJMatchHandlerOnline::handlePlayerDisconnected(const std::shared_ptr<PlayerState>& player) {
    // Null and the local record are ignored. Any other loss sets playerLost_, which holds
    // startOnlineGame back and makes playAgain show the disconnect message.
    if (!player || player == localPlayerState_) return;
    playerLost_ = true;
    switch (onlineState_) {
        case OnlineState::PreMatch:
        case OnlineState::Ended:
            // Seen while the game start waits for a reconnect, or when the player asks for a rematch.
            showVersusMessage(XJTextKeys::online_opponent_disconnected);
            break;
        case OnlineState::Playing:
            // A game that has already finished gets no dialog. Otherwise closing the dialog stops
            // the game through stopAfterFailure(true).
            if (controller && !controller->isFinished()) {
                errorDialog(XJUtilities::localize(XJTextKeys::online_opponent_disconnected),
                            guarded([this] { stopAfterFailure(true); }));
            }
            break;
        case OnlineState::Matched:
            // The players are not complete yet: no game waits for this one.
            searchAgain("the peer left");
            break;
        case OnlineState::Searching:
            break;
    }
}

void XJMatchHandlerOnline::onPlayerStateChanged(MultiplayerMatch* /*match*/, const std::string& playerId, int state) {
    const auto player = findPlayerState(playerId);
    // State 1 counts as connected and any other value as disconnected.
    const bool connected = state == 1;
    if (!player && !connected && onlineState_ == OnlineState::Matched) {
        // Gone before its handshake: there is no record to mark, and no reason to wait.
        searchAgain("the peer left before its handshake");
        return;
    }
    // Unknown players and repeated states are ignored, so one loss gets one reaction even when
    // PlayerLeft came first.
    if (!player || player->connected == connected) return;
    player->connected = connected;
    if (!connected) {
        handlePlayerDisconnected(player);
    } else if (player != localPlayerState_) {
        playerLost_ = false;
    }
}

void XJMatchHandlerOnline::matchFailed(MultiplayerMatch* /*match*/, const MultiplayerError& error) {
    // A failed match counts as a lost player, so a pending start keeps waiting and a rematch shows
    // the disconnect message.
    playerLost_ = true;
    if (versusScene) versusScene->showMessage("Error: " + error.message);
    if (onlineState_ == OnlineState::Playing) {
        if (controller && !controller->isFinished()) {
            errorDialog(error.message, guarded([this] { stopAfterFailure(false); }));
        }
    } else if (onlineState_ == OnlineState::PreMatch) {
        // Before the game the error is only shown, with nothing done on closing.
        errorDialog(error.message, nullptr);
    }
}

void XJMatchHandlerOnline::stopAfterFailure(bool disconnected) {
    if (!controller) return;
    const auto winner = context ? context->getWinner() : nullptr;
    const auto game = controller->getGame();
    // markWinner and setFinished run only after a disconnect, when the context's winner is the
    // local player. In every other case only stopGame runs.
    if (disconnected && winner && winner == localPlayer && game) {
        game->markWinner();
        controller->setFinished(true);
    }
    controller->stopGame();
}

void XJMatchHandlerOnline::exit(bool showResults) {
    // Leaving without results tears down the whole run: the search, the owed match end, the
    // platform match with all its listeners, the run token and every timer that could restart
    // something.
    if (!showResults) {
        if (onlineState_ == OnlineState::Searching) stopMatchmaking();
        reportMatchEnd(XJNetworkUtils::REASON_EXIT);
        if (localPlayerState_ && localPlayerState_->match && localPlayerState_->match->getMatch()) {
            const auto match = localPlayerState_->match->getMatch();
            match->removeAllListeners();
            match->disconnect();
        }
        // Resetting the token expires every weak copy, so pending search, estimate, alert,
        // player-info and avatar answers do nothing.
        runToken_.reset();
        cancelFallbackTimeout();
        // Nothing of this run may go on after the player has left: no invitation taken up, no start
        // retried, no rematch asked for or answered.
        unschedule(kInvitationTimer);
        unschedule(kReconnectTimer);
        unschedule(kSendPlayAgainTimer);
        unschedule(kSubstituteAnswerTimer);
        unschedule(kPeerWaitTimer);
    }
    // A pending forced finish would end a game that is over or left.
    XJUtilities::unschedule(kForceFinishTimer);
    // Both paths stop the pre-match steps and the handshake broadcast. The broadcast flag is
    // cleared here to match.
    unschedule(kPreMatchTimer);
    unschedule(kPreMatchDelayTimer);
    unschedule(kHandshakeTimer);
    broadcasting_ = false;
    XJMatchHandler::exit(showResults);
}

void XJMatchHandlerOnline::showVersusMessage(const std::string& key) {
    if (versusScene) versusScene->showMessage(XJUtilities::localize(key));
}

void XJMatchHandlerOnline::startOnlinePreMatch() {
    // Needs a context and at least two records. With more than two, only the first two become
    // context players.
    if (!context || players_.size() < 2) return;
    const auto& first = players_[0];
    const auto& second = players_[1];
    context->players.clear();
    context->model = first->handshake.model;
    context->players.push_back(first->handshake.player);
    context->players.push_back(second->handshake.player);
    setMatchMode(static_cast<int>(XJMatchMode::online));
    // The game starts after kPreMatchDelay (2.5 s).
    timeout(kPreMatchDelay, kPreMatchDelayTimer, [this] { startOnlineGame(); });
}

void XJMatchHandlerOnline::startOnlineGame() {
    if (playerLost_) {
        // A fresh wait each time: this may run inside the wait's own timer.
        unschedule(kReconnectTimer);
        // Retried every kReconnectWait (2 s) until playerLost_ clears. exit(false) unschedules the
        // retry.
        timeout(kReconnectWait, kReconnectTimer, [this] { startOnlineGame(); });
        return;
    }
    const XJMatchMode mode = getMatchMode();
    if (mode == XJMatchMode::online || mode == XJMatchMode::onlineSubstitute) {
        // isFake is "YES" for the substitute mode.
        logAnalyticsEvent("online_multiplayer", {{"isFake", mode == XJMatchMode::online ? "NO" : "YES"}});
    }
    // Rematch wishes are cleared so that the all_of check in onPlayAgainMessage starts from none.
    for (const auto& player : players_) player->wantsRematch = false;
    stopHandshakeBroadcast();
    showVersusMessage(XJTextKeys::online_starting_game);
    onlineState_ = OnlineState::Playing;
    showGame();
}

void XJMatchHandlerOnline::onBallDeactivated() {
    // A ball whose life ends after the player left belongs to no game any more.
    if (!runToken_ || !context || !controller || context->model.mode != XJMatchMode::online ||
        context->state != XJMatchState::timeUp) {
        return;
    }
    const auto game = controller->getGame();
    if (!game) return;
    const auto local = controller->getLocalPlayer();
    // The local final score is sent once, after the local player's last ball is down. Only
    // playAgain clears finalScoreSent_.
    if (local && local->getBallsInFlight() == 0 && !finalScoreSent_) sendFinalScore();
    // Waits until no ball of either player is in flight. With the peer's final score already in,
    // the game ends now; otherwise it ends after kForceFinishDelay (8 s).
    if (game->getBallsInFlight() > 0 || controller->isFinished()) return;
    if (remoteFinalScore_) {
        finishOnlineGame();
        return;
    }
    // Armed again while pending, it keeps its first deadline. It ends only the game of this run.
    std::weak_ptr<int> alive = runToken_;
    XJUtilities::timeout(kForceFinishDelay, kForceFinishTimer, [this, alive] {
        if (alive.expired()) return;
        if (controller && !controller->isFinished()) finishOnlineGame();
    });
}

void XJMatchHandlerOnline::sendFinalScore() {
    finalScoreSent_ = true;
    const auto local = controller ? controller->getLocalPlayer() : nullptr;
    const auto score = local ? local->getScoreModel() : nullptr;
    XJMessageScoreSync message;
    // Without a score model the message still goes out, with default counts and final set.
    if (score) {
        message.action.score = score->getScore();
        message.action.inShots = score->getInShots();
        message.action.totalShots = score->getTotalShots();
    }
    message.action.final = true;
    if (localPlayer && localPlayer->match) localPlayer->match->send(message.toJson());
}

void XJMatchHandlerOnline::onRemoteFinalScore() {
    remoteFinalScore_ = true;
    // Whichever score comes second ends the game: this path when the local score was sent first,
    // onBallDeactivated when the peer's arrived first.
    if (finalScoreSent_ && controller && !controller->isFinished()) finishOnlineGame();
}

void XJMatchHandlerOnline::finishOnlineGame() {
    // Cancelling the forced finish keeps it from ending a later game.
    XJUtilities::unschedule(kForceFinishTimer);
    if (controller) controller->finishGame();
}

void XJMatchHandlerOnline::onGameEnded(bool finished) {
    // Only a finished game is recorded and lets the substitute decide about a rematch.
    if (finished) {
        recordResult();
        onlineState_ = OnlineState::Ended;
        decideSubstituteRematch();
    }
    exit(finished);
}

void XJMatchHandlerOnline::recordResult() {
    const auto game = controller ? controller->getGame() : nullptr;
    const auto opponent = game ? game->getOpponentPlayer() : nullptr;
    const auto opponentScore = opponent ? opponent->getScoreModel() : nullptr;
    GameState::MatchResult result;
    // The opponent's score is 0 when no opponent or score model is found. If localMatchResult
    // refuses the result, nothing is recorded.
    if (!localMatchResult(result, opponentScore ? opponentScore->getScore() : 0)) return;
    if (getMatchMode() == XJMatchMode::computer) {
        GameState::getInstance()->stats.addMachineMatch(result);
    } else {
        GameState::getInstance()->stats.addOnlineMatch(result);
    }
}

void XJMatchHandlerOnline::decideSubstituteRematch() {
    // Only a game in substitute mode whose last context player is computer-driven counts.
    if (!context || context->players.empty() || getMatchMode() != XJMatchMode::onlineSubstitute) return;
    const auto& last = context->players.back();
    if (!last || last->kind != XJPlayerKind::computer) return;
    // After kMaxSubstituteRematches (4) decisions, every later rematch is declined.
    if (substituteRematches_ >= kMaxSubstituteRematches) {
        substituteAccepts_ = false;
        return;
    }
    ++substituteRematches_;
    const auto game = controller ? controller->getGame() : nullptr;
    const auto local = game ? game->getLocalPlayer() : nullptr;
    const bool won = local && local->isWinner();
    // After a local win the chance is 0.3, so a draw of 0.25 accepts and 0.5 declines. Otherwise
    // the chance is 0.8.
    const float chance = won ? kSubstituteAcceptsAfterWin : kSubstituteAcceptsOtherwise;
    substituteAccepts_ = XJUtilities::random01() <= static_cast<double>(chance);
}

void XJMatchHandlerOnline::playAgain() {
    // A forced finish left over from the game just over must not end the next one.
    XJUtilities::unschedule(kForceFinishTimer);
    if (configuration->vsComputer) {
        run();
        return;
    }
    showVersus();
    // With a lost player no request is sent and nothing waits; the versus screen only says so.
    if (playerLost_) {
        showVersusMessage(XJTextKeys::online_opponent_disconnected);
        return;
    }
    showVersusMessage(XJTextKeys::online_waiting_opponent);
    if (context) {
        for (const auto& model : context->players) {
            if (!model) continue;
            // The scores on the models go back to zero before the next game.
            model->score = 0;
            model->inShots = 0;
            model->totalShots = 0;
        }
    }
    timeout(kSendPlayAgainDelay, kSendPlayAgainTimer, [this] {
        if (localPlayerState_ && localPlayerState_->match)
            localPlayerState_->match->send(PWMessagePlayAgain().toJson());
    });
    if (getMatchMode() == XJMatchMode::onlineSubstitute) {
        // The answer comes after 1 s plus up to 3 s; a draw of 0.5 gives 2.5 s. An accepting
        // answer counts as a rematch request from the last record.
        const float delay =
            kSubstituteAnswerDelay + kSubstituteAnswerSpread * static_cast<float>(XJUtilities::random01());
        timeout(delay, kSubstituteAnswerTimer, [this] {
            if (substituteAccepts_ && !players_.empty()) {
                onPlayAgainMessage(players_.back());
            } else {
                showVersusMessage(XJTextKeys::online_opponent_disconnected);
            }
        });
    }
    // Reset so that the final-score exchange runs again in the next game.
    finalScoreSent_ = false;
    remoteFinalScore_ = false;
}

void XJMatchHandlerOnline::onPlayAgainMessage(const std::shared_ptr<PlayerState>& player) {
    if (!player) return;
    player->wantsRematch = true;
    // The game restarts once every record, the local one included, wants a rematch. With two
    // records, the second request starts it.
    const bool everyone =
        std::all_of(players_.begin(), players_.end(), [](const auto& record) { return record->wantsRematch; });
    if (everyone) {
        startOnlineGame();
        return;
    }
    // Otherwise the message tells who is still awaited: the opponent after the local request, or
    // the local player after the opponent's.
    showVersusMessage(player == localPlayerState_ ? XJTextKeys::online_waiting_opponent
                                                  : XJTextKeys::online_opponent_play_again);
}
