/*
 * Holds the process-wide list of loopback services and the automatic-match waiting list that
 * MultiplayerLoopback uses to form matches.
 */
#include "varko/multiplayer/LoopbackRegistry.h"

#include <algorithm>

#include "varko/multiplayer/MultiplayerLoopback.h"

namespace varko::multiplayer {

LoopbackRegistry& LoopbackRegistry::instance() {
    // Never destroyed: services that outlive static destruction still leave it safely.
    static LoopbackRegistry* registry = new LoopbackRegistry();
    return *registry;
}

void LoopbackRegistry::add(const std::shared_ptr<MultiplayerLoopback>& service) {
    // The raw pointer is kept beside the weak one because, when the destructor calls remove, the
    // weak pointer has expired and cannot identify its entry.
    _services.emplace_back(service.get(), service);
}

void LoopbackRegistry::remove(const MultiplayerLoopback* service) {
    std::erase_if(_services, [service](const auto& entry) { return entry.first == service; });
    std::erase(_waiting, service);
    _callbacks.erase(service);
}

std::vector<std::shared_ptr<MultiplayerLoopback>> LoopbackRegistry::services() const {
    std::vector<std::shared_ptr<MultiplayerLoopback>> live;
    live.reserve(_services.size());
    for (const auto& entry : _services) {
        // A service in mid-destruction has expired but stays listed until remove runs. It is
        // skipped here, though size still counts it.
        if (auto service = entry.second.lock()) live.push_back(std::move(service));
    }
    return live;
}

std::size_t LoopbackRegistry::wait(MultiplayerLoopback* service, const MultiplayerService::MatchCallback& callback) {
    _callbacks[service] = callback;
    if (std::find(_waiting.begin(), _waiting.end(), service) == _waiting.end()) _waiting.push_back(service);
    // E.g. A waits (1), then B (2); a second request from A replaces its callback and still
    // returns 2.
    return _waiting.size();
}

std::vector<std::pair<std::shared_ptr<MultiplayerLoopback>, MultiplayerService::MatchCallback>>
LoopbackRegistry::takeWaiting() {
    std::vector<std::pair<std::shared_ptr<MultiplayerLoopback>, MultiplayerService::MatchCallback>> taken;
    for (MultiplayerLoopback* service : _waiting) {
        // A waiting service is live: its destructor takes it off the list.
        taken.emplace_back(service->shared_from_this(), std::move(_callbacks[service]));
    }
    // Emptied so the next request starts a fresh group.
    _waiting.clear();
    _callbacks.clear();
    return taken;
}

}  // namespace varko::multiplayer
