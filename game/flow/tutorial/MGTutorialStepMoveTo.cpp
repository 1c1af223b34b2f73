/*
 * Moves a hand with engine actions: runStep first attaches a parentless hand to the overlay layer,
 * then runs one sequence of a MoveTo followed by a finish callback, so pausing the hand's actions
 * also holds the step.
 */
#include "game/flow/tutorial/MGTutorialStepMoveTo.h"

#include "engine/scene/actions/CallFuncN.h"
#include "engine/scene/actions/MoveActions.h"
#include "engine/scene/actions/Sequence.h"
#include "game/match/control/XJGameController.h"

void MGTutorialStepMoveTo::runStep(XJTutorialController*, XJGameController* game) {
    if (!actor_->getParent() && game && game->getOverlayLayer()) {
        game->getOverlayLayer()->addChild(actor_.get(), kActorZOrder);
    }
    actor_->runAction(dk::Sequence::create(dk::MoveTo::create(seconds_, target_),
                                           dk::CallFuncN::create([this](dk::Node*) { finish(); }), nullptr));
}

void MGTutorialStepMoveTo::pauseStep() { actor_->pause(); }

void MGTutorialStepMoveTo::resumeStep() { actor_->resume(); }
