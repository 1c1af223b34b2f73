#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace varko::multiplayer {

// What a match search asks for; a plain value.
struct MatchRequest {
    std::int32_t minPlayers = 0;
    std::int32_t maxPlayers = 0;
    std::vector<std::string> playersToInvite;  // empty: nobody
    std::uint32_t playerAttributes = 0;  // 0: none
    std::uint32_t playerGroup = 0;  // 0: none
};

}  // namespace varko::multiplayer
