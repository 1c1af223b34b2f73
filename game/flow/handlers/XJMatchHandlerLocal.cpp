#include "game/flow/handlers/XJMatchHandlerLocal.h"

#include "game/app/GameState.h"
#include "game/match/control/XJGameController.h"
#include "game/match/control/XJPlayer.h"
#include "game/match/control/XJScoreModel.h"
#include "game/match/world/XJGame.h"
#include "game/match/world/XJGameContext.h"
#include "game/services/ExternalService.h"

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
    if (finished) {
        const auto game = controller ? controller->getGame() : nullptr;
        const auto local = game ? game->getLocalPlayer() : nullptr;
        const auto score = local ? local->getScoreModel() : nullptr;
        if (score) {
            GameState::MatchResult result;
            result.score = score->getScore();
            result.baskets = score->getInShots();
            result.shots = score->getTotalShots();
            result.swishes = score->getSwishes();
            result.accuracy = static_cast<float>(score->getAccuracy());
            result.opponentScore = -1;
            GameState::getInstance()->stats.addOfflineMatch(result);
        }
    }
    exit(finished);
}
