#pragma once
// A two-player match over one framed TCP connection, made by LinuxMultiplayerService. Engine thread
// only: the socket pump polls it, and every listener call runs from a main-queue task. Data and
// state changes for the listeners are posted, so nothing reaches a listener inside a call of the
// match, and posted work does not keep the match alive.
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "varko/multiplayer/ListenerList.h"
#include "varko/multiplayer/MultiplayerMatch.h"
#include "varko/multiplayer/MultiplayerMatchListener.h"
#include "varko/multiplayer/linux/SocketPump.h"

namespace varko::multiplayer {

class Connection;
struct Frame;

class LinuxMultiplayerMatch : public MultiplayerMatch,
                              public Pollable,
                              public std::enable_shared_from_this<LinuxMultiplayerMatch> {
public:
    // Received data held before start, at most; past it the match stops reading, and the peer's
    // sends back up until they are refused.
    static constexpr std::size_t kMaxHeldBytes = 1024 * 1024;
    // Frames and bytes taken in per update, at most; what is beyond waits for the next.
    static constexpr std::size_t kMaxFramesPerUpdate = 64;
    static constexpr std::size_t kMaxBytesPerUpdate = 256 * 1024;
    // A game sends a few messages a second; a peer past this many in a second of engine time is
    // flooding, and is dropped as if it had left.
    static constexpr std::size_t kMaxFramesPerSecond = 1000;

    // A match over a connection whose hellos have been exchanged, polled from the next update on.
    static std::shared_ptr<LinuxMultiplayerMatch> create(std::shared_ptr<Connection> connection, PlayerInfo local,
                                                         PlayerInfo peer);
    // Closes the connection at once (the peer sees it end) unless disconnect has handed it over.
    ~LinuxMultiplayerMatch() override;
    LinuxMultiplayerMatch(const LinuxMultiplayerMatch&) = delete;
    LinuxMultiplayerMatch& operator=(const LinuxMultiplayerMatch&) = delete;

    // The peer's id, then the local one.
    std::vector<std::string> getPlayerIDs() override { return {_peer.playerID, _local.playerID}; }
    PlayerInfo getLocalPlayer() override { return _local; }
    std::string getLocalPlayerID() override { return _local.playerID; }
    // On a later turn, with a record (id and alias from the hellos; no pictures are exchanged, so
    // avatarPath stays empty) for each requested id of this match, every id when the list is empty.
    // Ids of nobody in the match are left out. No error.
    void requestPlayersInfo(const std::vector<std::string>& playerIDs, bool withAvatar,
                            const PlayersInfoCallback& callback) override;
    int getExpectedPlayerCount() override { return 0; }
    // Queued for the peer when the list names it; both modes are reliable. False when the peer is not
    // listed, the connection is gone, the data is null or above 65535 bytes, or the queue is full.
    bool sendData(const std::shared_ptr<Data>& data, const std::vector<std::string>& playerIDs,
                  SendDataMode mode) override;
    // sendData to the peer; when accepted, the same buffer reaches this match's listeners as coming
    // from the local player on a later turn (held like received data until start).
    bool sendDataToAllPlayers(const std::shared_ptr<Data>& data, SendDataMode mode) override;
    // Detaches every listener first, so nothing is heard afterwards, even of what was already
    // queued; then says bye and lets the connection send what it has before it closes.
    void disconnect() override;
    void addListener(MultiplayerMatchListener* listener) override { _listeners.add(listener); }
    void removeListener(MultiplayerMatchListener* listener) override { _listeners.remove(listener); }
    void removeAllListeners() override { _listeners.clear(); }
    // Posts the held data, one main-queue task each, in arrival order; later data is posted as it
    // arrives. A second call finds nothing held.
    void start() override;

    // Posts state 1 of the peer. The service calls it once, right after posting the answer that
    // hands the match out, so the listener added there hears it before any later state.
    void postConnected() { postState(kPlayerStateConnected); }

    bool poll(double now) override;

private:
    LinuxMultiplayerMatch(std::shared_ptr<Connection> connection, PlayerInfo local, PlayerInfo peer);

    void receive(const Frame& frame);
    // Data for the listeners: held before start, else posted.
    void arrive(const std::shared_ptr<Data>& data, const std::string& fromPlayerID);
    void post(const std::shared_ptr<Data>& data, const std::string& fromPlayerID);
    void postState(int state);
    // The peer is gone (bye, end of stream, failure or a malformed frame): state 2, once.
    void peerGone();

    std::shared_ptr<Connection> _connection;  // null once the peer is gone or after disconnect
    PlayerInfo _local;
    PlayerInfo _peer;
    ListenerList<MultiplayerMatchListener> _listeners;
    std::vector<std::pair<std::shared_ptr<Data>, std::string>> _held;
    std::size_t _heldBytes = 0;
    bool _started = false;
    bool _disconnected = false;
    double _rateWindowStart = 0.0;
    std::size_t _rateWindowFrames = 0;
};

}  // namespace varko::multiplayer
