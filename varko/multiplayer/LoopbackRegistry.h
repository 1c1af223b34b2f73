#pragma once
// The process-wide state of the loopback services: every live service in creation order, and the
// services whose automatic-match request waits, with their callbacks. Main thread only.
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "varko/multiplayer/MultiplayerService.h"

namespace varko::multiplayer {

class MultiplayerLoopback;

class LoopbackRegistry {
public:
    static LoopbackRegistry& instance();

    void add(const std::shared_ptr<MultiplayerLoopback>& service);
    // Drops the service from the registry, the waiting list and the waiting callbacks.
    void remove(const MultiplayerLoopback* service);
    // The live services in creation order, held for as long as the caller keeps the copy.
    std::vector<std::shared_ptr<MultiplayerLoopback>> services() const;
    std::size_t size() const { return _services.size(); }

    // Keeps the service's callback (replacing an older one) and appends the service unless it waits
    // already; the number of waiting services.
    std::size_t wait(MultiplayerLoopback* service, const MultiplayerService::MatchCallback& callback);
    // Every waiting service in waiting order with its callback; the list and the callbacks are emptied.
    std::vector<std::pair<std::shared_ptr<MultiplayerLoopback>, MultiplayerService::MatchCallback>> takeWaiting();

private:
    LoopbackRegistry() = default;

    std::vector<std::pair<const MultiplayerLoopback*, std::weak_ptr<MultiplayerLoopback>>> _services;
    std::vector<MultiplayerLoopback*> _waiting;
    std::map<const MultiplayerLoopback*, MultiplayerService::MatchCallback> _callbacks;
};

}  // namespace varko::multiplayer
