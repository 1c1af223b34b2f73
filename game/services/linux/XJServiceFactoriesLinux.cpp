// On Linux the game service is the local one of this machine, its screens shown by the game's own
// list dialog; online matches meet over TCP at the rendezvous address of the setting
// "mp_rendezvous" (LinuxMultiplayerService), and the in-process loopback is the real one. The share
// sheet's clipboard is announced on screen (XJShareNotice).
#include "game/services/XJServiceFactories.h"

#include "game/services/linux/XJGameServiceScreens.h"
#include "game/services/linux/XJShareNotice.h"
#include "varko/gamecenter/GameCenterService.h"
#include "varko/gamecenter/linux/LinuxGameCenterService.h"
#include "varko/multiplayer/MultiplayerLoopback.h"
#include "varko/multiplayer/MultiplayerService.h"
#include "varko/multiplayer/linux/LinuxMultiplayerService.h"

XJServiceFactories XJServiceFactories::platform() {
    // The desktop's share sheet is the clipboard, which shows nothing by itself: the game says where
    // each share went.
    XJShareNotice::install();
    XJServiceFactories factories;
    // The game service these factories made last: the searches ask it who plays.
    auto gameCenter = std::make_shared<std::weak_ptr<varko::gamecenter::GameCenterService>>();
    factories.gameCenter = [gameCenter]() -> std::shared_ptr<varko::gamecenter::GameCenterService> {
        auto service = varko::gamecenter::LinuxGameCenterService::create();
        service->setScreenPresenter(std::make_shared<XJGameServiceScreens>(service));
        *gameCenter = service;
        return service;
    };
    factories.multiplayer = [gameCenter]() -> std::shared_ptr<varko::multiplayer::MultiplayerService> {
        // Asked when each search starts; signed out there is no id, and the search says so.
        return varko::multiplayer::LinuxMultiplayerService::create([gameCenter] {
            const auto service = gameCenter->lock();
            if (!service) return varko::multiplayer::LocalPlayer{};
            const varko::gamecenter::LocalPlayer player = service->getLocalPlayer();
            if (!player.isAuthenticated) return varko::multiplayer::LocalPlayer{};
            return varko::multiplayer::LocalPlayer{player.playerID, player.alias};
        });
    };
    factories.loopback = []() -> std::shared_ptr<varko::multiplayer::MultiplayerServiceLoopback> {
        return varko::multiplayer::MultiplayerLoopback::create();
    };
    return factories;
}
