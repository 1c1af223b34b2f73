#pragma once
#include <functional>
#include <string>

namespace varko::multiplayer {

// Who the local player is, asked each time a search starts: the game-center layer knows it.
struct LocalPlayer {
    std::string playerID;  // visible ASCII, 1 to 64 bytes
    std::string alias;
};
using LocalPlayerSource = std::function<LocalPlayer()>;

}  // namespace varko::multiplayer
