/*
 * Implements a multiplayer service whose matches join other service objects of the same process.
 * Each request waits a short delay and then joins the registry's waiting list. Once that list
 * reaches the request's minimum player count, every waiting service gets a fresh LoopbackMatch
 * listing all their ids and is answered on a later turn.
 */
#include "varko/multiplayer/MultiplayerLoopback.h"

#include "varko/multiplayer/LoopbackMatch.h"
#include "varko/multiplayer/LoopbackRegistry.h"
#include "varko/utils/Dispatch.h"

namespace varko::multiplayer {

namespace {

constexpr std::uint64_t kMatchingDelayMs = 50;
const char* const kNotEnoughPlayers =
    "Not enough players available. Create more Loopback Services to solve the problem.";

}  // namespace

std::shared_ptr<MultiplayerLoopback> MultiplayerLoopback::create() {
    // Built in a shared pointer before registering, since the registry keeps a weak pointer and
    // findAutoMatch and takeWaiting rely on weak_from_this and shared_from_this.
    std::shared_ptr<MultiplayerLoopback> service(new MultiplayerLoopback());
    LoopbackRegistry::instance().add(service);
    return service;
}

MultiplayerLoopback::MultiplayerLoopback() {
    // Main thread only, like everything here.
    static std::uint64_t created = 0;
    // Ids count up from 0 in creation order, so the first service is player 0 with the alias
    // Player0.
    _playerID = std::to_string(created++);
    _alias = "Player" + _playerID;
}

MultiplayerLoopback::~MultiplayerLoopback() { LoopbackRegistry::instance().remove(this); }

void MultiplayerLoopback::findMatch(const MatchRequest& request, const MatchCallback& callback) {
    // A request with invitations takes the same path; of the request, only minPlayers is read.
    findAutoMatch(request, callback);
}

void MultiplayerLoopback::findAutoMatch(const MatchRequest& request, const MatchCallback& callback) {
    // Held weakly: a service released before its step runs never joins the waiting list.
    std::weak_ptr<MultiplayerLoopback> weak = weak_from_this();
    runOnMainQueue(
        [weak, request, callback] {
            if (auto self = weak.lock()) self->matchingStep(request, callback);
        },
        kMatchingDelayMs);
}

void MultiplayerLoopback::matchingStep(const MatchRequest& request, const MatchCallback& callback) {
    LoopbackRegistry& registry = LoopbackRegistry::instance();
    const auto minimum = static_cast<std::uint32_t>(request.minPlayers);
    // Every registered service counts here, searching or not. Too few gives code 0 with a message,
    // which MultiplayerError treats as failure.
    if (registry.size() < minimum) {
        if (callback) callback(nullptr, MultiplayerError{0, kNotEnoughPlayers});
        return;
    }
    // E.g. minPlayers 2 with services 0 and 1: 0's step leaves it waiting with a count of 1. 1's
    // step reaches 2, and both are matched with ids {"0","1"}. A minimum of 0 or 1 matches at once
    // with whoever is waiting.
    if (registry.wait(this, callback) < minimum) return;

    auto waiting = registry.takeWaiting();
    std::vector<std::string> ids;
    ids.reserve(waiting.size());
    for (const auto& entry : waiting) ids.push_back(entry.first->_playerID);

    for (auto& entry : waiting) {
        // Each service's previous match is replaced. Its callback is posted with a 0 delay rather
        // than called here, so no answer runs inside the step.
        entry.first->_currentMatch = std::make_shared<LoopbackMatch>(entry.first, ids);
        // The service is kept alive until its callback has run; it answers with whatever match is
        // current by then.
        runOnMainQueue(
            [service = entry.first, waitingCallback = std::move(entry.second)] {
                if (waitingCallback) waitingCallback(service->_currentMatch, MultiplayerError{});
            },
            0);
    }
}

void MultiplayerLoopback::addPlayersToMatch(MultiplayerMatch* match, const MatchRequest& request,
                                            const ErrorCallback& callback) {
    // Code 0 with a message, which isSuccess treats as failure.
    if (callback) callback(MultiplayerError{0, "Not implemented"});
}

// Null until the service's first match forms.
std::shared_ptr<MultiplayerMatch> MultiplayerLoopback::getCurrentMatch() { return _currentMatch; }

}  // namespace varko::multiplayer
