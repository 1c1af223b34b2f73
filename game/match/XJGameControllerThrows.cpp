// Aiming and throwing with the touch, and the throws and score messages of an online peer.
#include "game/match/XJGameController.h"

void XJGameController::onTouchBegan(dk::Touch*, dk::Event*) {}
void XJGameController::onTouchMoved(dk::Touch*, dk::Event*) {}
void XJGameController::onTouchEnded(dk::Touch*, dk::Event*) {}
void XJGameController::onTouchCancelled(dk::Touch*, dk::Event*) {}
void XJGameController::sendPlayerAction(const std::shared_ptr<XJMultiplayerMatch>&, const XJPlayerAction&) {}
std::vector<XJPlayerScoreState> XJGameController::collectPlayerScores() const { return {}; }
void XJGameController::processMessage(const std::shared_ptr<rapidjson::Document>&, const std::string&) {}
void XJGameController::syncPlayerScore(const std::shared_ptr<XJPlayer>&, const XJPlayerAction&) {}
void XJGameController::commitNextPendingActionDelayed() {}
void XJGameController::commitNextPendingAction() {}
