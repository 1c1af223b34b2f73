#pragma once
// The controller hands out its views through the match's own interfaces; checks of what the game draws
// reach the game's display, field scene, ranking and tutorial behind them (the views the game's factory
// makes).
#include <memory>

#include "game/flow/tutorial/XJTutorialController.h"
#include "game/presentation/XJLiveRanking.h"
#include "game/presentation/fields/XJGameplayScene.h"
#include "game/presentation/hud/XJHUD.h"

namespace matchtest {

inline XJHUD* gameHUD(XJMatchHUD* hud) { return static_cast<XJHUD*>(hud); }
inline XJGameplayScene* gameScene(dk::Scene* scene) { return static_cast<XJGameplayScene*>(scene); }
inline XJLiveRanking* gameRanking(XJMatchRanking* ranking) { return static_cast<XJLiveRanking*>(ranking); }
inline XJTutorialController* gameTutorial(const std::shared_ptr<XJMatchTutorial>& tutorial) {
    return static_cast<XJTutorialController*>(tutorial.get());
}

}  // namespace matchtest
