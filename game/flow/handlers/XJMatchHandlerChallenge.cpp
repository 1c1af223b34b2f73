/*
 * Runs a challenge match. run builds the context with the local player and reads the field's
 * limits into the rules object. After an interstitial, startGame builds and wires the controller.
 * Ball callbacks go straight to the rules, whose met or failed verdict ends the match through
 * completeChallenge or forceEndGame. A replay resets the rules and runs the whole setup again.
 */
#include "game/flow/handlers/XJMatchHandlerChallenge.h"

#include "game/match/control/XJGameController.h"
#include "game/match/effects/XJSoundManager.h"
#include "game/match/model/XJPlayerModel.h"
#include "game/match/world/XJGame.h"
#include "game/match/world/XJGameContext.h"
#include "game/presentation/hud/XJHUD.h"
#include "game/services/ExternalService.h"
#include "game/services/state/GameState.h"

XJMatchHandlerChallenge::XJMatchHandlerChallenge(std::shared_ptr<XJGameConfiguration> configuration)
    : XJMatchHandler(std::move(configuration)) {}

void XJMatchHandlerChallenge::setSoundManager(XJSoundManager* sounds) {
    // Both the handler and the rules get it, so the result sounds and the clean-basket sound go to
    // the same manager.
    XJMatchHandler::setSoundManager(sounds);
    rules_.setSoundManager(sounds);
}

void XJMatchHandlerChallenge::run() {
    XJMatchHandler::run();
    prepareGame();
    // With no context (no configuration) nothing starts.
    if (!context) return;
    context->players.push_back(createLocalPlayerModel(configuration->playerSetup));
    setMatchMode(static_cast<int>(XJMatchMode::challenge));
    rules_.readLimits(context->model.field);
    // The interstitial's answer is ignored, and the game starts after it either way unless the
    // handler is gone.
    ExternalService::getInstance()->tryShowInterstitial(context, [this, alive = aliveToken()](bool) {
        if (!alive.expired()) startGame();
    });
}

void XJMatchHandlerChallenge::startGame() {
    showGame();
    // A match that could not be built is left unwired and the menu comes back on its own.
    if (!controller || !controller->onGameEnded) {
        // With no controller, the rules keep counting but cannot block throws.
        rules_.setController(nullptr);
        return;
    }
    rules_.setController(controller.get());
    // Not guarded: rules_ is a member and is destroyed with the handler.
    rules_.onMet = [this] { completeChallenge(); };
    rules_.onFailed = [this] { forceEndGame(); };
    updateAttemptsDisplay();
    if (auto game = controller->getGame(); game && game->isLevel()) {
        XJSoundManager::getInstance()->preloadSoundSet(kLevelSoundSet);
    }
}

void XJMatchHandlerChallenge::updateAttemptsDisplay() { rules_.updateAttemptsDisplay(); }

void XJMatchHandlerChallenge::onBallThrown(int ballNumber) { rules_.onBallThrown(ballNumber); }

void XJMatchHandlerChallenge::onBallScored(int ballNumber, bool clean) { rules_.onBallScored(ballNumber, clean); }

void XJMatchHandlerChallenge::onBallMissed(int ballNumber) { rules_.onBallMissed(ballNumber); }

void XJMatchHandlerChallenge::completeChallenge() {
    const auto item = configuration ? configuration->fieldItem : nullptr;
    // The field item's own completion hook runs before the stat is recorded and the match ends.
    if (item && item->onCompleted) item->onCompleted();
    if (item) GameState::getInstance()->stats.addCompletedChallenge(item->key);
    forceEndGame();
}

void XJMatchHandlerChallenge::forceEndGame() {
    if (!controller) return;
    controller->setThrowsBlocked(true);
    const bool met = rules_.isMet();
    // 0 plays "win" and 1 plays "lose".
    playResultSound(met ? 0 : 1);
    controller->clockTimerStop();
    // The end picture may outlive this match (a replay replaces the controller) or the handler.
    std::weak_ptr<XJGameController> match = controller;
    auto finish = [match, alive = aliveToken()] {
        if (alive.expired()) return;
        if (auto game = match.lock()) game->finishGame();
    };
    if (auto* hud = controller->getHUD())
        hud->showMatchEnd(met ? 0 : 1, finish);
    else
        finish();
}

void XJMatchHandlerChallenge::playAgain() {
    // Clears the verdict, counters and limits; run then reads fresh limits, and showGame retires
    // the old controller.
    rules_.reset();
    run();
}
