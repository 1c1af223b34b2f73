#pragma once
#include "varko/gamecenter/GameCenterService.h"
#include "varko/gamecenter/LocalPlayer.h"

namespace varko::gamecenter {

// Hears of the local player's sign-in state.
class GameCenterServiceListener {
public:
    virtual ~GameCenterServiceListener() = default;

    virtual void onGameCenterLoginStateChanged(GameCenterService* service, const LocalPlayer& localPlayer,
                                               const GameCenterService::Error& error) = 0;
};

}  // namespace varko::gamecenter
