#pragma once
// How the platform facade makes its services. A factory that answers null means the platform offers
// no such service, which the facade handles as its "no service" case.
#include <functional>
#include <memory>

namespace varko::gamecenter {
class GameCenterService;
}
namespace varko::multiplayer {
class MultiplayerService;
class MultiplayerServiceLoopback;
}

struct XJServiceFactories {
    std::function<std::shared_ptr<varko::gamecenter::GameCenterService>()> gameCenter;
    std::function<std::shared_ptr<varko::multiplayer::MultiplayerService>()> multiplayer;
    std::function<std::shared_ptr<varko::multiplayer::MultiplayerServiceLoopback>()> loopback;

    // The factories of the platform the game runs on.
    static XJServiceFactories platform();
};
