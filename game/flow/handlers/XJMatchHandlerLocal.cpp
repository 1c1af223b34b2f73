/*
 * Runs a quick match for the local player alone. run builds a fresh context holding only that
 * player in local mode and shows the game once the interstitial request answers, if the handler
 * still lives. A finished match goes into the offline statistics before exit.
 */
#include "game/flow/handlers/XJMatchHandlerLocal.h"

#include "game/match/control/XJGameController.h"
#include "game/match/world/XJGameContext.h"
#include "game/services/ExternalService.h"
#include "game/services/state/GameState.h"

void XJMatchHandlerLocal::run() {
    XJMatchHandler::run();
    prepareGame();
    if (context) context->players.push_back(createLocalPlayerModel(configuration->playerSetup));
    setMatchMode(static_cast<int>(XJMatchMode::local));
    ExternalService::getInstance()->tryShowInterstitial(context, [this, alive = aliveToken()](bool) {
        if (!alive.expired()) showGame();
    });
}

void XJMatchHandlerLocal::onGameEnded(bool finished) {
    GameState::MatchResult result;
    if (finished && localMatchResult(result, -1)) GameState::getInstance()->stats.addOfflineMatch(result);
    exit(finished);
}
