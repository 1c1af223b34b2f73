// On Linux the game service and online play are not connected to the facade yet, so their
// factories answer null; the in-process loopback is the real one.
#include "game/services/XJServiceFactories.h"

#include "varko/gamecenter/GameCenterService.h"
#include "varko/multiplayer/MultiplayerLoopback.h"
#include "varko/multiplayer/MultiplayerService.h"

XJServiceFactories XJServiceFactories::platform() {
    XJServiceFactories factories;
    factories.gameCenter = [] { return std::shared_ptr<varko::gamecenter::GameCenterService>(); };
    factories.multiplayer = [] { return std::shared_ptr<varko::multiplayer::MultiplayerService>(); };
    factories.loopback = []() -> std::shared_ptr<varko::multiplayer::MultiplayerServiceLoopback> {
        return varko::multiplayer::MultiplayerLoopback::create();
    };
    return factories;
}
