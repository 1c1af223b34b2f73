#pragma once
#include <string>

#include "varko/multiplayer/MultiplayerService.h"

namespace varko::multiplayer {

// A service that stands for one player inside this process.
class MultiplayerServiceLoopback : public MultiplayerService {
public:
    // The name shown for this service's player.
    virtual void setPlayerAlias(const std::string& alias) = 0;
};

}  // namespace varko::multiplayer
