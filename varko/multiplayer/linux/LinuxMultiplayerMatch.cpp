/*
 * Runs one two-player match over a single connection. create registers the match with the socket
 * pump, and its poll reads frames within per-update and per-second budgets, turning them into data
 * arrivals or the peer's departure. Data that arrives before start waits in _held; after that,
 * each arrival is posted as its own main-queue task, which finds the match through a weak pointer
 * and walks a copy of the listener list. State changes take the same route through postState.
 * disconnect and peerGone both drop _connection, and poll reports false from then on.
 */
#include "varko/multiplayer/linux/LinuxMultiplayerMatch.h"

#include <algorithm>

#include "engine/core/base/Log.h"
#include "varko/multiplayer/linux/Connection.h"
#include "varko/utils/Dispatch.h"

namespace varko::multiplayer {

namespace {

// Read and parse passes per update: enough for a busy peer, bounded so one peer cannot hold the
// frame.
constexpr int kReadRounds = 16;

}  // namespace

std::shared_ptr<LinuxMultiplayerMatch> LinuxMultiplayerMatch::create(std::shared_ptr<Connection> connection,
                                                                     PlayerInfo local, PlayerInfo peer) {
    // The constructor is private, so every match is owned by a shared_ptr; weak_from_this in post
    // and postState relies on that.
    std::shared_ptr<LinuxMultiplayerMatch> match(
        new LinuxMultiplayerMatch(std::move(connection), std::move(local), std::move(peer)));
    SocketPump::instance().add(match);
    return match;
}

LinuxMultiplayerMatch::LinuxMultiplayerMatch(std::shared_ptr<Connection> connection, PlayerInfo local, PlayerInfo peer)
    : _connection(std::move(connection)), _local(std::move(local)), _peer(std::move(peer)) {}

// After disconnect or peerGone, _connection is null, so this closes only a connection that is
// still in use.
LinuxMultiplayerMatch::~LinuxMultiplayerMatch() {
    if (_connection) _connection->close();
}

void LinuxMultiplayerMatch::requestPlayersInfo(const std::vector<std::string>& playerIDs, bool withAvatar,
                                               const PlayersInfoCallback& callback) {
    // An empty list stands for every id. Each id is looked up on its own: for {peer, local} the
    // records come out as the peer then the local player, an unknown id adds nothing, and an id
    // listed twice adds its record twice.
    const std::vector<std::string> ids = playerIDs.empty() ? getPlayerIDs() : playerIDs;
    std::vector<PlayerInfo> records;
    for (const auto& id : ids) {
        if (id == _peer.playerID) {
            records.push_back(_peer);
        } else if (id == _local.playerID) {
            records.push_back(_local);
        }
    }
    // The records are ready at once, but they are still answered on a later turn, so the callback
    // never runs inside this call.
    runOnMainQueue(
        [records = std::move(records), callback] {
            if (callback) callback(records, MultiplayerError{});
        },
        0);
}

bool LinuxMultiplayerMatch::sendData(const std::shared_ptr<Data>& data, const std::vector<std::string>& playerIDs,
                                     SendDataMode mode) {
    if (!data || !_connection) return false;
    // Only the peer can receive. A list without the peer's id, such as one holding just the local
    // id, sends nothing and returns false.
    if (std::find(playerIDs.begin(), playerIDs.end(), _peer.playerID) == playerIDs.end()) return false;
    return _connection->send(FrameType::DATA, data->data(), data->size());
}

bool LinuxMultiplayerMatch::sendDataToAllPlayers(const std::shared_ptr<Data>& data, SendDataMode mode) {
    // The local copy follows only a send the connection accepted, so listeners never see their own
    // data when the peer will not get it.
    if (!sendData(data, {_peer.playerID}, mode)) return false;
    arrive(data, _local.playerID);
    return true;
}

void LinuxMultiplayerMatch::disconnect() {
    // The flag is set first. Tasks that were already posted check it and return, so nothing queued
    // earlier reaches a listener.
    _disconnected = true;
    _listeners.clear();
    _held.clear();
    _heldBytes = 0;
    if (_connection) {
        _connection->send(FrameType::BYE, nullptr, 0);
        // drain is handed the connection so it can send what is queued, the bye included.
        // Resetting it afterwards stops poll and keeps the destructor from closing it at once.
        SocketPump::instance().drain(_connection);
        _connection.reset();
    }
}

void LinuxMultiplayerMatch::start() {
    // _started is set first so that anything arriving from now on is posted directly. The held
    // list is moved out, and the moved-from vector is cleared, before the loop posts from it.
    _started = true;
    auto held = std::move(_held);
    _held.clear();
    _heldBytes = 0;
    for (const auto& [data, from] : held) post(data, from);
}

bool LinuxMultiplayerMatch::poll(double now) {
    // The rate window covers one second of engine time and restarts once a second has passed or
    // the clock goes backwards. For example, with a start at 10.0, frames at 10.6 still count, and
    // at 11.0 the count starts over.
    if (now - _rateWindowStart >= 1.0 || now < _rateWindowStart) {
        _rateWindowStart = now;
        _rateWindowFrames = 0;
    }
    // What one update takes in is bounded whatever the peer sends; the rest waits in the socket.
    std::size_t frames = 0;
    std::size_t bytes = 0;
    const auto budgetLeft = [&] { return frames < kMaxFramesPerUpdate && bytes < kMaxBytesPerUpdate; };
    for (int round = 0; round < kReadRounds && _connection && budgetLeft(); ++round) {
        const bool moved = _connection->pump();
        Frame frame;
        // Held data past its limit is left unread: the peer's sends back up instead.
        while (_connection && _heldBytes < kMaxHeldBytes && budgetLeft()) {
            const Connection::Next next = _connection->next(frame);
            if (next == Connection::Next::NONE) break;
            if (next == Connection::Next::ENDED) {
                peerGone();
                break;
            }
            ++frames;
            // The wire size is counted, so a frame with a 100-byte body adds kFrameHeaderBytes +
            // 101 toward the per-update byte budget.
            bytes += kFrameHeaderBytes + 1 + frame.body.size();
            // The window count runs across updates. With the limit at 1000, the 1001st frame in a
            // window drops the peer before that frame is delivered.
            if (++_rateWindowFrames > kMaxFramesPerSecond) {
                dk::log("Multiplayer: peer %s dropped: more than %zu frames a second", _peer.playerID.c_str(),
                        kMaxFramesPerSecond);
                peerGone();
                break;
            }
            receive(frame);
        }
        // A pump that moved nothing brought no new bytes, so another round would read nothing new.
        if (!moved) break;
    }
    return _connection != nullptr;
}

void LinuxMultiplayerMatch::receive(const Frame& frame) {
    switch (frame.type) {
        case FrameType::DATA:
            // The sender is the connection's peer: nothing in the payload can say otherwise.
            arrive(std::make_shared<Data>(frame.body), _peer.playerID);
            return;
        case FrameType::BYE:
        case FrameType::HELLO:  // only ever the first frame
            peerGone();
            return;
    }
}

void LinuxMultiplayerMatch::arrive(const std::shared_ptr<Data>& data, const std::string& fromPlayerID) {
    if (_disconnected) return;
    if (_started) {
        post(data, fromPlayerID);
        return;
    }
    _held.emplace_back(data, fromPlayerID);
    // Only payload bytes are counted. poll checks the total before each read, so the frame that
    // crosses kMaxHeldBytes is still held.
    _heldBytes += data->size();
}

void LinuxMultiplayerMatch::post(const std::shared_ptr<Data>& data, const std::string& fromPlayerID) {
    // The pointer is weak, so a queued task does not keep the match alive. If the match is gone or
    // disconnected by the time the task runs, the data is dropped.
    std::weak_ptr<LinuxMultiplayerMatch> weak = weak_from_this();
    runOnMainQueue(
        [weak, data, fromPlayerID] {
            const auto self = weak.lock();
            if (!self || self->_disconnected) return;
            // The list returned by copy() is taken before any listener runs, so listeners added or
            // removed during a call do not change this loop.
            for (MultiplayerMatchListener* listener : self->_listeners.copy()) {
                // A listener may disconnect the match: the ones after it hear nothing more.
                if (self->_disconnected) return;
                listener->onDataReceived(self.get(), data, fromPlayerID);
            }
        },
        0);
}

void LinuxMultiplayerMatch::postState(int state) {
    std::weak_ptr<LinuxMultiplayerMatch> weak = weak_from_this();
    runOnMainQueue(
        [weak, peerID = _peer.playerID, state] {
            const auto self = weak.lock();
            if (!self || self->_disconnected) return;
            for (MultiplayerMatchListener* listener : self->_listeners.copy()) {
                if (self->_disconnected) return;
                listener->onPlayerStateChanged(self.get(), peerID, state);
            }
        },
        0);
}

void LinuxMultiplayerMatch::peerGone() {
    // A null connection means the peer was already reported gone or the match disconnected, so
    // state 2 is posted at most once.
    if (!_connection) return;
    _connection->close();
    _connection.reset();
    postState(kPlayerStateDisconnected);
}

}  // namespace varko::multiplayer
