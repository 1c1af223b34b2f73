#pragma once
// Waits a number of seconds on a one-shot timer; a pause holds the timer, a resume lets the rest run.
#include "game/flow/tutorial/MGTutorialStep.h"

class MGTutorialStepDelay : public MGTutorialStep {
public:
    static constexpr const char* kTimerKey = "MGTutorialStepDelay_step";

    explicit MGTutorialStepDelay(float seconds) : seconds_(seconds) {}
    ~MGTutorialStepDelay() override;

    void runStep(XJTutorialController* tutorial, XJGameController* game) override;
    void pauseStep() override;
    void resumeStep() override;

    float getSeconds() const { return seconds_; }

private:
    float seconds_ = 0.0f;
    bool scheduled_ = false;
};
