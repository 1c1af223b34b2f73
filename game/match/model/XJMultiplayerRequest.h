#pragma once
// What the online handler is asked to find: how many players, how they are found (programmatically
// or through the platform's matchmaker screen), in which level's player group, whether a substitute
// opponent may stand in, and the match of an accepted invitation. A plain value, copied by whoever
// keeps it. The defaults are the request of an accepted invitation, less its match.
#include <cstdint>
#include <memory>
#include <string>

namespace varko::multiplayer {
class MultiplayerMatch;
}

struct XJMultiplayerRequest {
    std::int32_t minPlayers = 2;
    std::int32_t maxPlayers = 2;  // the handler waits for this many ready players
    bool autoMatch = true;  // false: the platform's matchmaker screen
    std::int32_t level = 0;  // 1 to 3 for the online levels, 0 for an accepted invitation
    std::string group;  // the level's group, sent with the match events
    bool longerBotWait = false;  // 11 s more before a substitute opponent
    bool allowBot = false;  // a substitute opponent may replace a missing player
    std::shared_ptr<varko::multiplayer::MultiplayerMatch> invitation;
};
