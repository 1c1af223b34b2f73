#pragma once
// Least stand-in for the match controller: the seven callbacks its match handler connects, which
// players and balls call when they are set, and the hoop position and level-mode flag that players
// read. Set-up, the frame, contacts and the clock come with the real controller, which computes
// both values from the match it builds.
#include <functional>

#include "engine/core/math/Vec2.h"

class XJGameController {
public:
    std::function<void(bool finished)> onGameEnded;
    std::function<void(int ballNumber)> onBallThrown;
    std::function<void(int ballNumber, bool clean)> onBallScored;
    std::function<void(int ballNumber)> onBallMissed;
    std::function<void()> onReplayRequest;
    std::function<void()> onBallFinished;
    std::function<void()> onRemoteFinalScore;

    // The hoop's static body "SBBasketHoop" in points (scene coordinates).
    dk::Vec2 getBasketPosition() const { return basketPosition; }
    // A challenge or tutorial on a field whose key contains "level".
    bool isLevelMode() const { return levelMode; }

    dk::Vec2 basketPosition;
    bool levelMode = false;
};
