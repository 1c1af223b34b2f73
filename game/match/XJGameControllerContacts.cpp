// The match's contact rules: what a ball touching sensors, edges, static bodies, the net, force
// areas and obstacles does to the throw and the score.
#include <box2d/box2d.h>

#include "game/match/XJGameController.h"

void XJGameController::BeginContact(b2Contact*) {}
void XJGameController::EndContact(b2Contact*) {}
void XJGameController::handleSensorContact(XJBall*, XJWorldSensor*) {}
void XJGameController::handleEdgeContact(XJBall*, XJWorldEdge*, float) {}
void XJGameController::handleStaticBodyContact(XJBall*, XJWorldStaticBody*, float) {}
void XJGameController::handleNetContact(XJBall*) {}
void XJGameController::handleObstacleContact(XJBall*, XJObstacle*, float) {}
float XJGameController::getContactSpeed(b2Contact*) { return 0.0f; }
