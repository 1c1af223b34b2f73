/*
 * Carries data, player lookups and disconnect notices between the matches of loopback services in
 * one process, with no network. Each outgoing call posts a main-queue task that looks up the live
 * services in LoopbackRegistry. The task then calls notifyMatchDataReceived or
 * notifyPlayerStateChanged on each target service's current match. Data reaching a match before
 * start is held in _pending, and start replays it as separate tasks.
 */
#include "varko/multiplayer/LoopbackMatch.h"

#include <algorithm>
#include <utility>

#include "varko/multiplayer/LoopbackRegistry.h"
#include "varko/multiplayer/MultiplayerLoopback.h"
#include "varko/utils/Dispatch.h"

namespace varko::multiplayer {

LoopbackMatch::LoopbackMatch(const std::shared_ptr<MultiplayerLoopback>& owner, std::vector<std::string> playerIDs)
    : _owner(owner), _ownerID(owner ? owner->getPlayerID() : std::string()), _playerIDs(std::move(playerIDs)) {}

MultiplayerMatch::PlayerInfo LoopbackMatch::getLocalPlayer() {
    const auto owner = _owner.lock();
    // The alias is read from the live owner each time and is empty once the owner is gone; the
    // third field is always empty.
    return PlayerInfo{_ownerID, owner ? owner->getPlayerAlias() : std::string(), std::string()};
}

void LoopbackMatch::requestPlayersInfo(const std::vector<std::string>& playerIDs, bool withAvatar,
                                       const PlayersInfoCallback& callback) {
    // The ids are copied because the answer comes on a later turn, when the caller's vector may be
    // gone.
    std::vector<std::string> ids = playerIDs.empty() ? _playerIDs : playerIDs;
    runOnMainQueue(
        [self = shared_from_this(), owner = _owner.lock(), ids = std::move(ids), callback] {
            const auto services = LoopbackRegistry::instance().services();
            std::vector<PlayerInfo> records;
            records.reserve(ids.size());
            for (const auto& id : ids) {
                const auto it = std::find_if(services.begin(), services.end(),
                                             [&id](const auto& service) { return service->getPlayerID() == id; });
                // An id with no live service still gets a record, with an empty alias, so the
                // answer has one record per id in request order.
                records.push_back(
                    PlayerInfo{id, it != services.end() ? (*it)->getPlayerAlias() : std::string(), std::string()});
            }
            if (callback) callback(records, MultiplayerError{});
        },
        0);
}

bool LoopbackMatch::sendData(const std::shared_ptr<Data>& data, const std::vector<std::string>& playerIDs,
                             SendDataMode mode) {
    runOnMainQueue(
        [self = shared_from_this(), owner = _owner.lock(), data, playerIDs] {
            for (const auto& service : LoopbackRegistry::instance().services()) {
                // The sender's own service is not excluded, so sendDataToAllPlayers also delivers
                // to the sender's current match.
                if (std::find(playerIDs.begin(), playerIDs.end(), service->getPlayerID()) == playerIDs.end()) continue;
                // Held for the delivery: a listener may release the service or its match.
                if (auto match = service->getCurrentLoopbackMatch()) {
                    // The sender id is the one kept at construction, so data is still tagged after
                    // the owner is released.
                    match->notifyMatchDataReceived(data, self->_ownerID);
                }
            }
        },
        0);
    return true;
}

bool LoopbackMatch::sendDataToAllPlayers(const std::shared_ptr<Data>& data, SendDataMode mode) {
    return sendData(data, _playerIDs, mode);
}

void LoopbackMatch::disconnect() {
    runOnMainQueue(
        [self = shared_from_this(), owner = _owner.lock()] {
            const auto services = LoopbackRegistry::instance().services();
            for (const auto& id : self->_playerIDs) {
                const auto it = std::find_if(services.begin(), services.end(), [&](const auto& service) {
                    // The owner's service is skipped, so only the other players hear of the
                    // disconnect; the first other live service with each id is told.
                    return service->getPlayerID() == id && service != owner;
                });
                if (it == services.end()) continue;
                if (auto match = (*it)->getCurrentLoopbackMatch()) {
                    match->notifyPlayerStateChanged(self->_ownerID, kPlayerStateDisconnected);
                }
            }
        },
        0);
}

void LoopbackMatch::start() {
    // Set first, so the replays posted below reach the listeners instead of being held again.
    _started = true;
    auto pending = std::move(_pending);
    // A moved-from vector has no guaranteed contents, so it is emptied explicitly.
    _pending.clear();
    for (auto& delivery : pending) {
        runOnMainQueue([self = shared_from_this(), delivery = std::move(delivery)] { delivery(); }, 0);
    }
}

void LoopbackMatch::notifyMatchDataReceived(const std::shared_ptr<Data>& data, const std::string& fromPlayerID) {
    if (!_started) {
        // Runs only through start, which holds this match for it.
        _pending.push_back([this, data, fromPlayerID] { notifyMatchDataReceived(data, fromPlayerID); });
        return;
    }
    // Listeners are called over a copy. A listener removed by an earlier one during the same
    // delivery is therefore still called.
    for (MultiplayerMatchListener* listener : _listeners.copy()) listener->onDataReceived(this, data, fromPlayerID);
}

void LoopbackMatch::notifyPlayerStateChanged(const std::string& playerID, int state) {
    for (MultiplayerMatchListener* listener : _listeners.copy()) listener->onPlayerStateChanged(this, playerID, state);
}

}  // namespace varko::multiplayer
