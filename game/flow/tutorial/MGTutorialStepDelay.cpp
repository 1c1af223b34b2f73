#include "game/flow/tutorial/MGTutorialStepDelay.h"

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"

namespace {

dk::Scheduler* scheduler() { return dk::Director::getInstance()->getScheduler(); }

}  // namespace

MGTutorialStepDelay::~MGTutorialStepDelay() {
    // A tutorial torn down mid-wait must not leave the timer calling into a freed step.
    if (scheduled_) scheduler()->unscheduleAllForTarget(this);
}

void MGTutorialStepDelay::runStep(XJTutorialController*, XJGameController*) {
    scheduled_ = true;
    scheduler()->schedule([this](float) { finish(); }, this, 0.0f, 0, seconds_, false, kTimerKey);
}

void MGTutorialStepDelay::pauseStep() { scheduler()->pauseTarget(this); }

void MGTutorialStepDelay::resumeStep() { scheduler()->resumeTarget(this); }
