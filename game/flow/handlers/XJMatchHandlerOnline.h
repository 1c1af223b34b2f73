#pragma once
// The handler of every match played over the network: found by programmatic matchmaking, through
// the platform's matchmaker screen, or by an accepted invitation. It shows the versus screen,
// searches through the platform facade, asks the match-event service how long the wait will be,
// and exchanges handshakes until every player is known and ready. A peer's handshake is believed
// only as far as XJHandshakeCheck goes. Then the players are put in one order (XJPlayerOrder) whose
// first player's match model is played, a short pre-match pause runs, the game starts, the final
// scores are exchanged once the clock has run out, the result is recorded, rematches are arranged
// and lost players and failed matches end the game. A substitute opponent, or the computer chosen
// from the menu, plays over the in-process loopback pair (XJMatchHandlerOnlineFallback.cpp).
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/flow/handlers/XJMatchHandler.h"
#include "game/match/model/XJMultiplayerRequest.h"
#include "game/match/online/XJMessageHandshake.h"
#include "game/match/online/XJMultiplayerMatch.h"
#include "game/match/support/XJNetworkUtils.h"
#include "varko/multiplayer/MultiplayerError.h"

class XJMatchHandlerOnline : public XJMatchHandler {
public:
    enum class OnlineState : int { Searching = 0, Matched = 2, PreMatch = 3, Playing = 4, Ended = 5 };

    // One player of the match, the local one included.
    struct PlayerState {
        std::shared_ptr<XJMultiplayerMatch> match;  // the local player's only
        XJMessageHandshake handshake;
        bool connected = true;
        bool wantsRematch = false;
        std::int32_t stage = 0;  // 0 new, 1 handshake read and player info asked, 2 ready
    };

    // How the handler reaches the match-event service; the web client unless replaced.
    struct MatchEvents {
        std::function<void(const XJMultiplayerRequest&,
                           const std::function<void(const XJNetworkUtils::ExpectedTimeData&)>&)>
            expectedTimeForMatch;
        std::function<void(const XJMultiplayerRequest&, XJNetworkUtils::Reason)> endMatch;
        static MatchEvents web();
    };

    static constexpr const char* kInvitationTimer = "invitation";
    static constexpr const char* kHandshakeTimer = "handshake";
    static constexpr const char* kFallbackTimer = "fallbackFakeMult";
    static constexpr const char* kPreMatchTimer = "preMatch";
    static constexpr const char* kPreMatchDelayTimer = "prematch-delay";
    static constexpr const char* kReconnectTimer = "waitPreMatchReconnect";
    static constexpr const char* kSendPlayAgainTimer = "send_PlayAgain_msg";
    static constexpr const char* kSubstituteAnswerTimer = "playagain";
    // A match found whose peer sends no handshake that joins within kPeerWait is given up.
    static constexpr const char* kPeerWaitTimer = "peerWait";
    // A timer of the utility singleton: its key is shared by the whole program.
    static constexpr const char* kForceFinishTimer = "mp_force_finish";
    static constexpr float kInvitationDelay = 0.2f;
    static constexpr float kHandshakePeriod = 2.0f;
    static constexpr float kPeerWait = 4 * kHandshakePeriod;
    static constexpr float kPreMatchDelay = 2.5f;
    static constexpr float kReconnectWait = 2.0f;
    static constexpr float kSendPlayAgainDelay = 1.0f;
    static constexpr float kForceFinishDelay = 8.0f;
    // The substitute answers a rematch request after 1 s plus up to 3 s more.
    static constexpr float kSubstituteAnswerDelay = 1.0f;
    static constexpr float kSubstituteAnswerSpread = 3.0f;
    // The substitute decides on at most this many rematches and declines every later one.
    static constexpr std::int32_t kMaxSubstituteRematches = 4;
    // How likely the substitute accepts the next rematch, after a local win and otherwise.
    static constexpr float kSubstituteAcceptsAfterWin = 0.3f;
    static constexpr float kSubstituteAcceptsOtherwise = 0.8f;
    static constexpr std::int32_t kMaxRandom = 100000;

    XJMatchHandlerOnline(const XJMultiplayerRequest& request, std::shared_ptr<XJGameConfiguration> configuration);
    ~XJMatchHandlerOnline() override;

    // What a peer not taken up as a player sends is logged under the place those peers share.
    void onDataReceived(varko::multiplayer::MultiplayerMatch* match,
                        const std::shared_ptr<varko::multiplayer::MultiplayerMatch::Data>& data,
                        const std::string& senderId) override;
    void onPlayerStateChanged(varko::multiplayer::MultiplayerMatch* match, const std::string& playerId,
                              int state) override;
    void matchFailed(varko::multiplayer::MultiplayerMatch* match,
                     const varko::multiplayer::MultiplayerError& error) override;
    // Starts matchmaking, or the match against the computer; every run starts without players.
    void run() override;
    // A finished game is recorded before the results; an unfinished one leaves.
    void onGameEnded(bool finished) override;
    // Leaving (false) also ends the search, the platform match and every pending step of this run.
    void exit(bool showResults) override;
    void onMessage(const std::shared_ptr<rapidjson::Document>& document, const std::string& senderId) override;
    // Before the match's players are set, a player's documents wait in this side's wrapper all the
    // same: the peer may be playing before this side has built its match. Then as every handler does.
    void dispatchMessage(const std::shared_ptr<rapidjson::Document>& document, const std::string& senderId) override;
    // At time-up in an online game: the local final score goes out once the local balls are down,
    // and the game finishes when every ball is down and the peer's final score is in, or 8 s later.
    void onBallDeactivated() override;
    void onRemoteFinalScore() override;
    // The results screen's play again: a new match against the computer, else a rematch request.
    void playAgain() override;

    void searchOnlineMatch();
    void estimateWaitingTime();
    // The service's answer: the wait, the substitute's delay, and in Searching the countdown shown.
    void applyExpectedTime(const XJNetworkUtils::ExpectedTimeData& data);
    void findMatchResult(const std::shared_ptr<varko::multiplayer::MultiplayerMatch>& match,
                         const varko::multiplayer::MultiplayerError& error);
    void setupMatch(const std::shared_ptr<varko::multiplayer::MultiplayerMatch>& match);
    void sendHandshake();
    void startHandhsakeBroadcast();
    void stopHandshakeBroadcast();
    void processHandshakeReived(const std::shared_ptr<rapidjson::Document>& document, const std::string& senderId);
    std::shared_ptr<PlayerState> findPlayerState(const std::string& playerId) const;
    void checkAllPlayersReady();
    void stopMatchmaking();
    void reportMatchEnd(XJNetworkUtils::Reason reason);
    // The substitute's timer, armed and cancelled only when the request allows a substitute.
    void startFallbackTimeout();
    void cancelFallbackTimeout();
    // The opponent's record: the computer under its localised name and picture, else a generated
    // handle that no player of the match has; ready from the start.
    std::shared_ptr<PlayerState> createSubstitutePlayer(bool vsComputer);
    // With a computer-driven player, every record plays a freshly built match model.
    void refreshComputerModel();
    // Pairs the loopback matches and, when the pair arrives during this run, starts the game on it.
    void findFallbackMatch();
    // Every player is known and ready: the first player's match model, then the pre-match pause.
    void startOnlinePreMatch();
    // The first game and every rematch; waits while a player is lost.
    void startOnlineGame();
    void sendFinalScore();
    void finishOnlineGame();
    // A player asked for a rematch (the local player's own request comes back as one).
    void onPlayAgainMessage(const std::shared_ptr<PlayerState>& player);
    void handlePlayerDisconnected(const std::shared_ptr<PlayerState>& player);
    // The match found lost its peer before the players were complete: it is closed and the search
    // starts again (the substitute's timer with it, when one may come).
    void searchAgain(const char* why);
    // Ends the game after a lost player or a failed match: a recorded win only when the local player
    // is strictly ahead after a disconnect, otherwise unrecorded.
    void stopAfterFailure(bool disconnected);

    const XJMultiplayerRequest& getRequest() const { return request_; }
    OnlineState getOnlineState() const { return onlineState_; }
    const std::vector<std::shared_ptr<PlayerState>>& getPlayers() const { return players_; }
    const std::shared_ptr<PlayerState>& getLocalPlayerState() const { return localPlayerState_; }
    std::int32_t getFallbackDelay() const { return fallbackDelay_; }
    bool isMatchEndPending() const { return matchEndPending_; }
    bool isBroadcasting() const { return broadcasting_; }
    bool isPlayerLost() const { return playerLost_; }
    bool isMatchmakingStopped() const { return matchmakingStopped_; }
    bool isFinalScoreSent() const { return finalScoreSent_; }
    bool isRemoteFinalScore() const { return remoteFinalScore_; }
    std::int32_t getSubstituteRematches() const { return substituteRematches_; }
    bool doesSubstituteAccept() const { return substituteAccepts_; }

    MatchEvents matchEvents = MatchEvents::web();

protected:
    // The substitute opponent takes the missing player's place, or the computer plays.
    virtual void fallbackFakeMltplr();

private:
    void showMatchmakingError(const std::string& message);
    // The localised text on the versus screen, when there is one.
    void showVersusMessage(const std::string& key);
    // The finished game in the statistics of online matches or of matches against the computer.
    void recordResult();
    // After a game against the substitute: whether it will accept the next rematch.
    void decideSubstituteRematch();

    XJMultiplayerRequest request_;
    // A new one every run; answers of the search and of the estimate hold it weakly.
    std::shared_ptr<int> runToken_;
    OnlineState onlineState_ = OnlineState::Searching;
    std::shared_ptr<PlayerState> localPlayerState_;
    std::shared_ptr<rapidjson::Document> handshakeDocument_;
    std::vector<std::shared_ptr<PlayerState>> players_;
    bool playerLost_ = false;
    bool broadcasting_ = false;
    bool matchmakingStopped_ = false;
    std::int32_t fallbackDelay_ = 0;
    bool matchEndPending_ = false;
    std::int32_t substituteRematches_ = 0;
    bool substituteAccepts_ = true;
    bool finalScoreSent_ = false;
    bool remoteFinalScore_ = false;
};
