#pragma once
// A remote throw on its way from the message path to the replay queue.
#include <string>
#include <vector>

#include "game/match/model/XJPlayerAction.h"
#include "game/match/model/XJPlayerScoreState.h"

struct XJPlayerActionData {
    std::string senderId;
    XJPlayerAction action;
    std::vector<XJPlayerScoreState> playerStates;  // empty for a score sync
    // Where the throw stands among the sender's throws that counted here, from 0.
    int throwIndex = -1;
};
