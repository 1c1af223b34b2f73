#pragma once
// Least stand-in for the matchmaking request an online level carries; the online flow gives it
// its behaviour.
#include <memory>
#include <string>

#include "game/flow/XJMultiplayerMatch.h"

struct XJMultiplayerRequest {
    int minPlayers = 2;
    int maxPlayers = 2;
    bool automatch = true;
    int level = 0;
    std::string group;
    bool unusedFlag = false;  // every level leaves it off
    bool substituteAllowed = false;
    std::shared_ptr<XJMultiplayerMatch> invitation;
};
