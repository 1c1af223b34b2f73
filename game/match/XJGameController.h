#pragma once
// Least stand-in for the match controller: the seven callbacks its match handler connects, which
// players and balls call when they are set. Set-up, the frame, contacts and the clock come with
// the real controller.
#include <functional>

class XJGameController {
public:
    std::function<void(bool finished)> onGameEnded;
    std::function<void(int ballNumber)> onBallThrown;
    std::function<void(int ballNumber, bool clean)> onBallScored;
    std::function<void(int ballNumber)> onBallMissed;
    std::function<void()> onReplayRequest;
    std::function<void()> onBallFinished;
    std::function<void()> onRemoteFinalScore;
};
