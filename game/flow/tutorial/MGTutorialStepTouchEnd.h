#pragma once
// A hand lifts its finger after the step's seconds: the finger ends where the hand is (the match
// throws when it may) and the hand shows its idle picture; the step completes in the same frame.
#include "engine/core/base/RefPtr.h"
#include "game/flow/tutorial/MGNodeTutorialActor.h"
#include "game/flow/tutorial/MGTutorialStep.h"

class MGTutorialStepTouchEnd : public MGTutorialStep {
public:
    explicit MGTutorialStepTouchEnd(MGNodeTutorialActor* actor, float seconds = 0.5f)
        : actor_(actor), seconds_(seconds) {}

    void runStep(XJTutorialController* tutorial, XJGameController* game) override;
    void pauseStep() override;
    void resumeStep() override;

    // The release on its own: the finger leaves the active touches, is placed under the hand and ends.
    static void release(MGNodeTutorialActor* actor, XJTutorialController* tutorial);

    MGNodeTutorialActor* getActor() const { return actor_.get(); }
    float getSeconds() const { return seconds_; }

private:
    dk::RefPtr<MGNodeTutorialActor> actor_;
    XJTutorialController* tutorial_ = nullptr;  // not owned
    float seconds_ = 0.5f;
};
