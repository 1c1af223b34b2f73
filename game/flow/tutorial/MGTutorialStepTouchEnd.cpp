/*
 * Simulates lifting a finger: after the step's seconds the hand's touch is released, and the very
 * next action of the same sequence finishes the step.
 */
#include "game/flow/tutorial/MGTutorialStepTouchEnd.h"

#include "engine/core/base/Log.h"
#include "engine/scene/actions/CallFuncN.h"
#include "engine/scene/actions/DelayTime.h"
#include "engine/scene/actions/Sequence.h"
#include "game/flow/tutorial/XJTutorialController.h"

void MGTutorialStepTouchEnd::release(MGNodeTutorialActor* actor, XJTutorialController* tutorial) {
    tutorial->removeActiveTouch(actor->getTouch());
    // placeTouch's result decides only whether the ended event goes out; the touch leaves the
    // active list and the hand returns to its idle picture either way.
    if (actor->placeTouch(actor->getPosition())) {
        tutorial->dispatchTouchEnded({actor->getTouch()});
    } else {
        dk::log("MGTutorialStepTouchEnd: the hand is not in the scene; nothing released");
    }
    actor->endTouch();
}

void MGTutorialStepTouchEnd::runStep(XJTutorialController* tutorial, XJGameController*) {
    tutorial_ = tutorial;
    actor_->runAction(dk::Sequence::create(dk::DelayTime::create(seconds_),
                                           dk::CallFuncN::create([this](dk::Node*) { release(actor_, tutorial_); }),
                                           dk::CallFuncN::create([this](dk::Node*) { finish(); }), nullptr));
}

void MGTutorialStepTouchEnd::pauseStep() { actor_->pause(); }

void MGTutorialStepTouchEnd::resumeStep() { actor_->resume(); }
