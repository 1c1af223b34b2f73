/*
 * Applies one immediate change to the running match for each step kind, then completes at once.
 * The obstacle kinds all go through one helper, which hides or shows obstacles together with their
 * physics bodies.
 */
#include "game/flow/tutorial/MGTutorialStepCustom.h"

#include "game/match/control/XJGameController.h"
#include "game/match/control/XJPlayer.h"
#include "game/match/world/XJGame.h"
#include "game/match/world/XJObstacle.h"
#include "game/presentation/hud/XJHUD.h"

namespace {

// Obstacle kinds of the match registry.
constexpr int kWall = 3;
constexpr int kSpring = 4;
constexpr int kBomb = 6;
constexpr int kTeleport = 7;

// A kind of 0 matches every obstacle. Visibility and body activity always change together, so a
// hidden obstacle's body is inactive too. Without a game nothing changes.
void setObstacles(XJGameController* game, int kind, bool shown) {
    if (!game->getGame()) return;
    for (const auto& obstacle : game->getGame()->getObstacles()) {
        if (kind != 0 && obstacle->getKind() != kind) continue;
        obstacle->setVisible(shown);
        obstacle->setBodyActive(shown);
    }
}

}  // namespace

void MGTutorialStepCustom::runStep(XJTutorialController*, XJGameController* game) {
    if (game) {
        switch (kind_) {
            case blockThrows:
                game->setThrowsBlocked(true);
                break;
            case allowThrows:
                game->setThrowsBlocked(false);
                break;
            case toggleLiveRanking:
                // Only a HUD that is an XJHUD can toggle the ranking; any other HUD leaves this
                // step doing nothing.
                if (auto* hud = dynamic_cast<XJHUD*>(game->getHUD())) hud->toggleLiveRanking();
                break;
            case hideObstacles:
                setObstacles(game, 0, false);
                break;
            case showWalls:
                setObstacles(game, kWall, true);
                break;
            case showSprings:
                setObstacles(game, kSpring, true);
                break;
            case showBombs:
                setObstacles(game, kBomb, true);
                break;
            case showTeleports:
                setObstacles(game, kTeleport, true);
                break;
            case resetShotCount:
                if (game->getLocalPlayer()) game->getLocalPlayer()->setThrowCount(0);
                break;
            default:
                break;
        }
    }
    // finish runs even with no game or an unknown kind, so the script never stalls on this step.
    finish();
}
