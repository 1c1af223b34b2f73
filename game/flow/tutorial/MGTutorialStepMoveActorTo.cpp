/*
 * Places the ball through the tutorial controller and completes at once. Pause and resume act on
 * actor_ only when it is set.
 */
#include "game/flow/tutorial/MGTutorialStepMoveActorTo.h"

#include "game/flow/tutorial/XJTutorialController.h"

void MGTutorialStepMoveActorTo::runStep(XJTutorialController* tutorial, XJGameController*) {
    tutorial->setBallPosition(point_);
    finish();
}

void MGTutorialStepMoveActorTo::pauseStep() {
    if (actor_) actor_->pause();
}

void MGTutorialStepMoveActorTo::resumeStep() {
    if (actor_) actor_->resume();
}
