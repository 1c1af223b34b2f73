#pragma once
// The scripted tutorial match. It records nothing and shows no results: when it ends, the player
// goes back to whoever started it (onFinished, after the loading picture) or to the menu.
#include "game/flow/handlers/XJMatchHandlerLocal.h"

class XJMatchHandlerTutorial : public XJMatchHandlerLocal {
public:
    using XJMatchHandlerLocal::XJMatchHandlerLocal;

    // A fresh context with the tutorial flag and the local player, the tutorial mode, then the
    // match at once (no interstitial).
    void run() override;
    void onGameEnded(bool) override { exit(false); }
};
