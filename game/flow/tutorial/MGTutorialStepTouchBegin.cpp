/*
 * Simulates a finger press with a four-part action sequence on the hand: wait half the seconds,
 * press, wait the other half, complete. press registers the hand's touch as active, puts it under
 * the hand and dispatches a touch-began event before switching to the pressed picture.
 */
#include "game/flow/tutorial/MGTutorialStepTouchBegin.h"

#include <vector>

#include "engine/core/base/Log.h"
#include "engine/scene/actions/CallFuncN.h"
#include "engine/scene/actions/DelayTime.h"
#include "engine/scene/actions/Sequence.h"
#include "game/flow/tutorial/XJTutorialController.h"

void MGTutorialStepTouchBegin::press(MGNodeTutorialActor* actor, XJTutorialController* tutorial) {
    // A hand outside the scene has no place on the field: its press would land anywhere.
    if (!actor->getParent()) {
        dk::log("MGTutorialStepTouchBegin: the hand is not in the scene; nothing pressed");
        return;
    }
    tutorial->addActiveTouch(actor->getTouch());
    actor->placeTouch(actor->getPosition());
    tutorial->dispatchTouchBegan({actor->getTouch()});
    actor->beginTouch();
}

void MGTutorialStepTouchBegin::runStep(XJTutorialController* tutorial, XJGameController*) {
    // Kept for the delayed callback, which runs after runStep has returned.
    tutorial_ = tutorial;
    // With the default 0.5 seconds the press comes at 0.25 seconds and the step completes at 0.5
    // seconds.
    const float half = seconds_ / 2.0f;
    actor_->runAction(dk::Sequence::create(
        dk::DelayTime::create(half), dk::CallFuncN::create([this](dk::Node*) { press(actor_, tutorial_); }),
        dk::DelayTime::create(half), dk::CallFuncN::create([this](dk::Node*) { finish(); }), nullptr));
}

void MGTutorialStepTouchBegin::pauseStep() { actor_->pause(); }

void MGTutorialStepTouchBegin::resumeStep() { actor_->resume(); }
