#pragma once
// A quick match: the local player alone against the clock on the chosen field. A finished match is
// added to the offline statistics before the results; a replay starts the whole match again.
#include "game/flow/handlers/XJMatchHandler.h"

class XJMatchHandlerLocal : public XJMatchHandler {
public:
    using XJMatchHandler::XJMatchHandler;

    // A fresh context with the local player, the local mode, then the match once the interstitial
    // request has answered.
    void run() override;
    void onGameEnded(bool finished) override;
    void playAgain() override { run(); }
};
