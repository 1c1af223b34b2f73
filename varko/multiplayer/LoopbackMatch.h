#pragma once
// The match of one loopback service. Deliveries, player lookups and the disconnect notice run on
// later main-queue turns and keep this match and its service alive until they have run.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "varko/multiplayer/ListenerList.h"
#include "varko/multiplayer/MultiplayerMatch.h"
#include "varko/multiplayer/MultiplayerMatchListener.h"

namespace varko::multiplayer {

class MultiplayerLoopback;

class LoopbackMatch : public MultiplayerMatch, public std::enable_shared_from_this<LoopbackMatch> {
public:
    // `playerIDs` lists every matched service in matching order, the owner's own id included.
    LoopbackMatch(const std::shared_ptr<MultiplayerLoopback>& owner, std::vector<std::string> playerIDs);
    LoopbackMatch(const LoopbackMatch&) = delete;
    LoopbackMatch& operator=(const LoopbackMatch&) = delete;

    std::vector<std::string> getPlayerIDs() override { return _playerIDs; }
    PlayerInfo getLocalPlayer() override;
    std::string getLocalPlayerID() override { return _ownerID; }
    // Answered on a later turn for every requested id (all of the match's when empty), each with the
    // alias of the first live service of that id (empty when none). withAvatar is ignored.
    void requestPlayersInfo(const std::vector<std::string>& playerIDs, bool withAvatar,
                            const PlayersInfoCallback& callback) override;
    int getExpectedPlayerCount() override { return 0; }
    // Delivered on a later turn to the current match of every live service whose id is listed;
    // always true. Every delivery is reliable and ordered, whatever the mode.
    bool sendData(const std::shared_ptr<Data>& data, const std::vector<std::string>& playerIDs,
                  SendDataMode mode) override;
    // sendData to all the match's ids, this match's own included.
    bool sendDataToAllPlayers(const std::shared_ptr<Data>& data, SendDataMode mode) override;
    // On a later turn, the listeners of the other players' current matches hear state 2 of this
    // player. This match keeps its listeners and ids.
    void disconnect() override;
    void addListener(MultiplayerMatchListener* listener) override { _listeners.add(listener); }
    void removeListener(MultiplayerMatchListener* listener) override { _listeners.remove(listener); }
    void removeAllListeners() override { _listeners.clear(); }
    // Posts the held data, one main-queue task each, in arrival order. A second call finds nothing.
    void start() override;

    // Incoming data: to the listeners at once when started, else held.
    void notifyMatchDataReceived(const std::shared_ptr<Data>& data, const std::string& fromPlayerID);
    // Tells every current listener of a player's new state.
    void notifyPlayerStateChanged(const std::string& playerID, int state);
    bool isStarted() const { return _started; }

private:
    std::weak_ptr<MultiplayerLoopback> _owner;
    std::string _ownerID;  // kept, so the match still answers after its service is gone
    std::vector<std::string> _playerIDs;
    ListenerList<MultiplayerMatchListener> _listeners;
    std::vector<std::function<void()>> _pending;
    bool _started = false;
};

}  // namespace varko::multiplayer
