#pragma once
// Least stand-in for the matchmaking request an online level carries; the online flow gives it
// its behaviour.
#include <cstdint>
#include <memory>
#include <string>

#include "game/flow/XJMultiplayerMatch.h"

struct XJMultiplayerRequest {
    std::int32_t minPlayers = 2;
    std::int32_t maxPlayers = 2;
    bool autoMatch = true;  // false: the platform's matchmaker screen
    std::int32_t level = 0;  // 1 to 3 for the online levels
    std::string group;
    bool unusedFlag = false;  // every level leaves it off
    bool substituteAllowed = false;
    std::shared_ptr<XJMultiplayerMatch> invitation;
};
