/*
 * When prepareGame leaves no context, the tutorial flag and local player are skipped, yet the mode
 * is set and the game still shows.
 */
#include "game/flow/handlers/XJMatchHandlerTutorial.h"

#include "game/match/world/XJGameContext.h"

void XJMatchHandlerTutorial::run() {
    XJMatchHandler::run();
    prepareGame();
    if (context) {
        context->model.tutorial = true;
        context->players.push_back(createLocalPlayerModel(configuration->playerSetup));
    }
    setMatchMode(static_cast<int>(XJMatchMode::tutorial));
    showGame();
}
