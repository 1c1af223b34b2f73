#pragma once
// The handler of every match played over the network: found by programmatic matchmaking, through
// the platform's matchmaker screen, or by an accepted invitation. It shows the versus screen,
// searches through the platform facade, asks the match-event service how long the wait will be,
// and exchanges handshakes until every player is known and ready. A peer's handshake is believed
// only as far as XJHandshakeCheck goes. Main thread only.
//
// Stand-in beyond that point: the pre-match, the game, rematches, the reactions to a lost player and
// the substitute or computer opponent are marked hooks that only record what happened.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/flow/XJMessageHandshake.h"
#include "game/flow/XJMultiplayerMatch.h"
#include "game/flow/XJNetworkUtils.h"
#include "game/flow/handlers/XJMatchHandler.h"
#include "game/match/model/XJMultiplayerRequest.h"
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
    static constexpr float kInvitationDelay = 0.2f;
    static constexpr float kHandshakePeriod = 2.0f;
    static constexpr std::int32_t kMaxRandom = 100000;

    XJMatchHandlerOnline(const XJMultiplayerRequest& request, std::shared_ptr<XJGameConfiguration> configuration);
    ~XJMatchHandlerOnline() override;

    void onPlayerStateChanged(varko::multiplayer::MultiplayerMatch* match, const std::string& playerId,
                              int state) override;
    void matchFailed(varko::multiplayer::MultiplayerMatch* match,
                     const varko::multiplayer::MultiplayerError& error) override;
    // Starts matchmaking, or the match against the computer; every run starts without players.
    void run() override;
    void exit(bool showResults) override;
    void onMessage(const std::shared_ptr<rapidjson::Document>& document, const std::string& senderId) override;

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
    void handlePlayerDisconnected(const std::shared_ptr<PlayerState>& player);

    const XJMultiplayerRequest& getRequest() const { return request_; }
    OnlineState getOnlineState() const { return onlineState_; }
    const std::vector<std::shared_ptr<PlayerState>>& getPlayers() const { return players_; }
    const std::shared_ptr<PlayerState>& getLocalPlayerState() const { return localPlayerState_; }
    std::int32_t getFallbackDelay() const { return fallbackDelay_; }
    bool isMatchEndPending() const { return matchEndPending_; }
    bool isBroadcasting() const { return broadcasting_; }
    bool isPlayerLost() const { return playerLost_; }
    bool isMatchmakingStopped() const { return matchmakingStopped_; }

    MatchEvents matchEvents = MatchEvents::web();

protected:
    // The substitute opponent takes the missing player's place, or the computer plays.
    virtual void fallbackFakeMltplr();
    // Every player is known and ready: the pre-match pause, then the game.
    virtual void startOnlinePreMatch();
    // The game starts on the players' matches.
    void startOnlineGame();
    // A player asked for a rematch.
    virtual void onPlayAgainMessage(const std::shared_ptr<PlayerState>& player);

private:
    void showMatchmakingError(const std::string& message);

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
