#pragma once
// The model of one match: its state, its match model and its players.
#include <memory>
#include <vector>

#include "game/match/model/XJMatchModel.h"
#include "game/match/model/XJPlayerModel.h"

class XJGameContext {
public:
    XJGameContext() = default;

    int state = 0;  // XJMatchState, set by the controller
    XJMatchModel model;
    std::vector<std::shared_ptr<XJPlayerModel>> players;

    // The player with the strictly highest score, or empty with fewer than two players or a tie
    // for the lead.
    std::shared_ptr<XJPlayerModel> getWinner() const;
};
