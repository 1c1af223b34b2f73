#pragma once
// Places the next ball: the local player's ball indicator and the aim trail move to a point at once.
#include "engine/core/base/RefPtr.h"
#include "engine/core/math/Vec2.h"
#include "game/flow/tutorial/MGNodeTutorialActor.h"
#include "game/flow/tutorial/MGTutorialStep.h"

class MGTutorialStepMoveActorTo : public MGTutorialStep {
public:
    MGTutorialStepMoveActorTo(MGNodeTutorialActor* actor, const dk::Vec2& point) : actor_(actor), point_(point) {}

    void runStep(XJTutorialController* tutorial, XJGameController* game) override;
    void pauseStep() override;
    void resumeStep() override;

    MGNodeTutorialActor* getActor() const { return actor_.get(); }
    const dk::Vec2& getPoint() const { return point_; }

private:
    dk::RefPtr<MGNodeTutorialActor> actor_;
    dk::Vec2 point_;
};
