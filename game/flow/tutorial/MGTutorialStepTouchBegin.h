#pragma once
// A hand presses its finger: halfway through the step's seconds the finger goes down where the hand
// is (the match sees a touch begin there) and the hand shows its pressed picture; the step completes
// at the end of its seconds.
#include "engine/core/base/RefPtr.h"
#include "game/flow/tutorial/MGNodeTutorialActor.h"
#include "game/flow/tutorial/MGTutorialStep.h"

class MGTutorialStepTouchBegin : public MGTutorialStep {
public:
    explicit MGTutorialStepTouchBegin(MGNodeTutorialActor* actor, float seconds = 0.5f)
        : actor_(actor), seconds_(seconds) {}

    void runStep(XJTutorialController* tutorial, XJGameController* game) override;
    void pauseStep() override;
    void resumeStep() override;

    // The press on its own: the finger joins the active touches, is placed under the hand and begins.
    static void press(MGNodeTutorialActor* actor, XJTutorialController* tutorial);

    MGNodeTutorialActor* getActor() const { return actor_.get(); }
    float getSeconds() const { return seconds_; }

private:
    dk::RefPtr<MGNodeTutorialActor> actor_;
    XJTutorialController* tutorial_ = nullptr;  // not owned
    float seconds_ = 0.5f;
};
