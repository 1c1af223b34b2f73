#pragma once
// A multiplayer service inside this process: each service stands for one player, and services that
// ask for an automatic match are matched with each other. Everything runs on the main thread; data
// crosses between matches through main-queue tasks, as if over a network.
#include <cstdint>
#include <memory>
#include <string>

#include "varko/multiplayer/MultiplayerServiceLoopback.h"

namespace varko::multiplayer {

class LoopbackMatch;

class MultiplayerLoopback : public MultiplayerServiceLoopback,
                            public std::enable_shared_from_this<MultiplayerLoopback> {
public:
    // A new service, registered for matching until it is destroyed. Its player id is the decimal
    // text of the number of loopback services made before it in this process; its alias is "Player"
    // followed by that id.
    static std::shared_ptr<MultiplayerLoopback> create();

    // Leaves the registry and, when its request is waiting, the waiting list: that request's
    // callback is never called.
    ~MultiplayerLoopback() override;
    MultiplayerLoopback(const MultiplayerLoopback&) = delete;
    MultiplayerLoopback& operator=(const MultiplayerLoopback&) = delete;

    // There is no matchmaker screen: the same as findAutoMatch.
    void findMatch(const MatchRequest& request, const MatchCallback& callback) override;
    // 50 ms later on the main queue: fails at once when fewer services exist than the request's
    // minimum; otherwise waits until that many requests wait, then matches every waiting service.
    // Only minPlayers is read.
    void findAutoMatch(const MatchRequest& request, const MatchCallback& callback) override;
    // Nothing: a waiting request stays waiting.
    void cancelAutoMatch() override {}
    void finishAutoMatch() override {}
    // Answers at once with code 0 and "Not implemented".
    void addPlayersToMatch(MultiplayerMatch* match, const MatchRequest& request,
                           const ErrorCallback& callback) override;
    std::shared_ptr<MultiplayerMatch> getCurrentMatch() override;
    // Nothing: loopback services have no invitations.
    void addListener(MultiplayerServiceListener* listener) override {}
    void removeListener(MultiplayerServiceListener* listener) override {}
    void setPlayerAlias(const std::string& alias) override { _alias = alias; }

    const std::string& getPlayerID() const { return _playerID; }
    const std::string& getPlayerAlias() const { return _alias; }
    const std::shared_ptr<LoopbackMatch>& getCurrentLoopbackMatch() const { return _currentMatch; }

private:
    MultiplayerLoopback();
    void matchingStep(const MatchRequest& request, const MatchCallback& callback);

    std::string _playerID;
    std::string _alias;
    std::shared_ptr<LoopbackMatch> _currentMatch;
};

}  // namespace varko::multiplayer
