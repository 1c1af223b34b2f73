#pragma once
// What the head-up display shows, read off its nodes: the left board's number and which end
// picture (0 win, 1 lose, -1 none) is on screen.
#include <climits>
#include <string>

#include "engine/text/Label.h"
#include "game/presentation/hud/XJHUD.h"
#include "game/presentation/hud/XJScoreboard.h"

namespace handlertest {

inline int shownScore(XJHUD* hud) {
    XJScoreboard* board = hud ? hud->getScoreboard(0) : nullptr;
    if (!board || !board->getScoreLabel()) return INT_MIN;
    return std::stoi(board->getScoreLabel()->getString());
}

inline int endKind(XJHUD* hud) {
    if (!hud) return -1;
    if (hud->getWinSprite() && hud->getWinSprite()->isVisible()) return 0;
    if (hud->getLoseSprite() && hud->getLoseSprite()->isVisible()) return 1;
    return -1;
}

}  // namespace handlertest
