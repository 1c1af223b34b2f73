// On Linux the game service is the local one of this machine, its screens shown by the game's own
// list dialog; online play over the platform is not connected yet, and the in-process loopback is
// the real one.
#include "game/services/XJServiceFactories.h"

#include "game/services/linux/XJGameServiceScreens.h"
#include "varko/gamecenter/GameCenterService.h"
#include "varko/gamecenter/linux/LinuxGameCenterService.h"
#include "varko/multiplayer/MultiplayerLoopback.h"
#include "varko/multiplayer/MultiplayerService.h"

XJServiceFactories XJServiceFactories::platform() {
    XJServiceFactories factories;
    factories.gameCenter = []() -> std::shared_ptr<varko::gamecenter::GameCenterService> {
        auto service = varko::gamecenter::LinuxGameCenterService::create();
        service->setScreenPresenter(std::make_shared<XJGameServiceScreens>(service));
        return service;
    };
    factories.multiplayer = [] { return std::shared_ptr<varko::multiplayer::MultiplayerService>(); };
    factories.loopback = []() -> std::shared_ptr<varko::multiplayer::MultiplayerServiceLoopback> {
        return varko::multiplayer::MultiplayerLoopback::create();
    };
    return factories;
}
