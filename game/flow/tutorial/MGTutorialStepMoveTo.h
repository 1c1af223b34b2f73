#pragma once
// Glides a hand to a point in a number of seconds. A hand not yet in the scene first joins the
// match's overlay layer, where it shows up at its preset position.
#include "engine/core/base/RefPtr.h"
#include "engine/core/math/Vec2.h"
#include "game/flow/tutorial/MGNodeTutorialActor.h"
#include "game/flow/tutorial/MGTutorialStep.h"

class MGTutorialStepMoveTo : public MGTutorialStep {
public:
    // Above everything else of the overlay layer.
    static constexpr int kActorZOrder = 10;

    MGTutorialStepMoveTo(MGNodeTutorialActor* actor, const dk::Vec2& target, float seconds = 1.0f)
        : actor_(actor), target_(target), seconds_(seconds) {}

    void runStep(XJTutorialController* tutorial, XJGameController* game) override;
    void pauseStep() override;
    void resumeStep() override;

    MGNodeTutorialActor* getActor() const { return actor_.get(); }
    const dk::Vec2& getTarget() const { return target_; }
    float getSeconds() const { return seconds_; }

private:
    dk::RefPtr<MGNodeTutorialActor> actor_;
    dk::Vec2 target_;
    float seconds_ = 1.0f;
};
