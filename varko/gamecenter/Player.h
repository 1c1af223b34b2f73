#pragma once
#include <string>

namespace varko::gamecenter {

// A player of the game service; a plain value.
struct Player {
    std::string playerID;
    std::string alias;
    bool isFriend = false;
};

}  // namespace varko::gamecenter
