#pragma once
// The model of one match: its state, its match model and its players.
#include <memory>
#include <vector>

#include "game/match/model/XJMatchModel.h"
#include "game/match/model/XJPlayerModel.h"

// Where a match stands; the controller moves it along.
enum class XJMatchState : int { created = 0, intro = 1, playing = 2, timeUp = 3, paused = 5, tutorial = 7 };

class XJGameContext {
public:
    XJGameContext() = default;

    XJMatchState state = XJMatchState::created;  // set by the controller
    XJMatchModel model;
    std::vector<std::shared_ptr<XJPlayerModel>> players;

    // The player with the strictly highest score, or empty with fewer than two players or a tie
    // for the lead.
    std::shared_ptr<XJPlayerModel> getWinner() const;
};
