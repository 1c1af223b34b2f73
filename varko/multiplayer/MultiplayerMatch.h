#pragma once
// One real-time match: opaque byte messages between its players. Main thread only; every listener
// call arrives on the main thread, and listeners may call back into the match from inside one.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "varko/multiplayer/MultiplayerError.h"

namespace varko::multiplayer {

class MultiplayerMatchListener;

class MultiplayerMatch {
public:
    // One message. Shared by every listener of an event, so listeners only read it.
    using Data = std::vector<std::uint8_t>;

    struct PlayerInfo {
        std::string playerID;
        std::string playerAlias;
        std::string avatarPath;  // a JPEG file of the player's picture; empty when there is none
    };

    enum class SendDataMode { RELIABLE = 0, UNRELIABLE = 1 };

    using PlayersInfoCallback = std::function<void(const std::vector<PlayerInfo>&, const MultiplayerError&)>;

    virtual ~MultiplayerMatch() = default;

    // Every player's identifier, the local player's included.
    virtual std::vector<std::string> getPlayerIDs() = 0;
    // The local player's identifier and alias (no picture).
    virtual PlayerInfo getLocalPlayer() = 0;
    virtual std::string getLocalPlayerID() = 0;
    // Asynchronous; an empty list asks for every player. The callback runs once: a record per player
    // found and no error, or nothing and an error.
    virtual void requestPlayersInfo(const std::vector<std::string>& playerIDs, bool withAvatar,
                                    const PlayersInfoCallback& callback) = 0;
    // How many players the match still waits for.
    virtual int getExpectedPlayerCount() = 0;
    // True when the data was accepted for sending to the listed players.
    virtual bool sendData(const std::shared_ptr<Data>& data, const std::vector<std::string>& playerIDs,
                          SendDataMode mode) = 0;
    // To every other player, and echoed to this match's own listeners as coming from the local
    // player on a later turn of the main queue.
    virtual bool sendDataToAllPlayers(const std::shared_ptr<Data>& data, SendDataMode mode) = 0;
    // Leaves the match; the other players hear of it as state 2 of this player.
    virtual void disconnect() = 0;
    // Registered at most once, notified in the order added over a copy of the list taken when the
    // event arrives; never owned. Removing one that is not there does nothing.
    virtual void addListener(MultiplayerMatchListener* listener) = 0;
    virtual void removeListener(MultiplayerMatchListener* listener) = 0;
    virtual void removeAllListeners() = 0;
    // Data arriving after the match was made is held until this call, then delivered in order.
    virtual void start() = 0;
};

}  // namespace varko::multiplayer
