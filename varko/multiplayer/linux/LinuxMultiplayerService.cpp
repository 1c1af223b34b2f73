/*
 * Starts searches and hands out matches. findAutoMatch checks the local player and the rendezvous
 * address, builds the hello and a MatchSearch, and registers the service with the socket pump.
 * poll then steps the search and, once a peer is found, wraps the connection in a
 * LinuxMultiplayerMatch. Every answer, success or failure alike, passes through answer, which
 * stores it in _answer under a fresh id and posts deliver. deliver acts only if that id is still
 * the one stored, so a newer search or a cancel takes its place.
 */
#include "varko/multiplayer/linux/LinuxMultiplayerService.h"

#include <utility>

#include "varko/multiplayer/linux/LinuxMultiplayerMatch.h"
#include "varko/multiplayer/linux/MatchSearch.h"
#include "varko/multiplayer/linux/PlayerAlias.h"
#include "varko/multiplayer/linux/Rendezvous.h"
#include "varko/utils/Dispatch.h"

namespace varko::multiplayer {

std::shared_ptr<LinuxMultiplayerService> LinuxMultiplayerService::create(LocalPlayerSource localPlayer,
                                                                         std::string rendezvous) {
    // The constructor is private, so the service is always owned by a shared_ptr; shared_from_this
    // and weak_from_this need that.
    return std::shared_ptr<LinuxMultiplayerService>(
        new LinuxMultiplayerService(std::move(localPlayer), std::move(rendezvous)));
}

LinuxMultiplayerService::LinuxMultiplayerService(LocalPlayerSource localPlayer, std::string rendezvous)
    : _localPlayer(std::move(localPlayer)), _rendezvous(std::move(rendezvous)) {}

LinuxMultiplayerService::~LinuxMultiplayerService() = default;

void LinuxMultiplayerService::findMatch(const MatchRequest& request, const MatchCallback& callback) {
    findAutoMatch(request, callback);
}

void LinuxMultiplayerService::findAutoMatch(const MatchRequest& request, const MatchCallback& callback) {
    // Clearing these three first drops any running search and any answer not yet delivered,
    // without calling their callbacks. The deliver already posted then finds no answer or a newer
    // id.
    _search.reset();
    _searchCallback = nullptr;
    _answer.reset();

    // With no source, the player is empty and goes through the id check like any other.
    const LocalPlayer local = _localPlayer ? _localPlayer() : LocalPlayer{};
    if (!isValidPlayerID(local.playerID)) {
        answer(callback, nullptr, MultiplayerError{0, "No local player"});
        return;
    }
    // An address given at creation takes precedence. Otherwise the setting is read now, so a
    // changed setting applies from the next search.
    const auto address = parseRendezvous(_rendezvous.empty() ? rendezvousSetting() : _rendezvous);
    if (!address) {
        answer(callback, nullptr, MultiplayerError{0, "Invalid rendezvous address"});
        return;
    }
    // The alias is cleaned once, here, so the hello that is sent and the local PlayerInfo built in
    // poll carry the same text.
    _searchHello =
        Hello{kProtocolVersion, local.playerID, cleanAlias(local.alias), request.playerGroup, request.playerAttributes};
    _search = std::make_unique<MatchSearch>(*address, _searchHello);
    _searchCallback = callback;
    // The pump is given a weak pointer, so it does not own the service.
    SocketPump::instance().add(weak_from_this());
}

void LinuxMultiplayerService::cancelAutoMatch() {
    MatchCallback callback;
    if (_search) {
        // The callback of the running search is taken if there is one, otherwise that of an answer
        // still waiting. A found match whose answer was posted but not delivered is therefore
        // answered with nothing instead.
        callback = std::move(_searchCallback);
        _search.reset();
    } else if (_answer) {
        callback = std::move(_answer->callback);
    }
    _searchCallback = nullptr;
    _answer.reset();
    _currentMatch.reset();
    if (callback) {
        // The cancel is posted directly, not through answer, so nothing can take its place.
        runOnMainQueue([callback] { callback(nullptr, MultiplayerError{}); }, 0);
    }
}

void LinuxMultiplayerService::addPlayersToMatch(MultiplayerMatch* match, const MatchRequest& request,
                                                const ErrorCallback& callback) {
    // This callback runs inside the call, unlike every other answer here.
    if (callback) callback(MultiplayerError{0, "Not implemented"});
}

bool LinuxMultiplayerService::poll(double now) {
    // Returns false when there is no search, and again once a match has been made.
    if (!_search) return false;
    auto found = _search->poll(now);
    if (!found) return true;
    _search.reset();
    auto match = LinuxMultiplayerMatch::create(
        std::move(found->connection), MultiplayerMatch::PlayerInfo{_searchHello.playerID, _searchHello.alias, {}},
        MultiplayerMatch::PlayerInfo{found->peer.playerID, found->peer.alias, {}});
    answer(std::move(_searchCallback), match, MultiplayerError{});
    // A moved-from std::function is valid but unspecified, so it is reset explicitly.
    _searchCallback = nullptr;
    match->postConnected();
    return false;
}

void LinuxMultiplayerService::answer(MatchCallback callback, std::shared_ptr<LinuxMultiplayerMatch> match,
                                     MultiplayerError error) {
    // Ids start at 1 and only grow, so a task posted for an earlier answer never matches a later
    // one.
    const std::uint64_t id = ++_answers;
    _answer = Answer{id, std::move(callback), std::move(match), std::move(error)};
    // Held until it has answered, like the loopback's work.
    runOnMainQueue([self = shared_from_this(), id] { self->deliver(id); }, 0);
}

void LinuxMultiplayerService::deliver(std::uint64_t id) {
    if (!_answer || _answer->id != id) return;
    // The answer is moved out and cleared before the callback, so a callback that starts a new
    // search or cancels sees no pending answer, and this answer cannot be delivered twice.
    Answer answer = std::move(*_answer);
    _answer.reset();
    // An error answer carries no match, so the current match stays as it was.
    if (answer.match) _currentMatch = answer.match;
    if (answer.callback) answer.callback(answer.match, answer.error);
}

}  // namespace varko::multiplayer
