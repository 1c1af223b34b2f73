#pragma once
// A change to the running match, made at once: throws blocked or allowed, the live ranking toggled,
// obstacles hidden or shown by kind, the local player's shot count back to 0. Other kinds change
// nothing. Completes inside runStep.
#include <cstdint>

#include "game/flow/tutorial/MGTutorialStep.h"

class MGTutorialStepCustom : public MGTutorialStep {
public:
    enum Kind : std::int32_t {
        blockThrows = 1,
        allowThrows = 2,
        toggleLiveRanking = 3,
        hideObstacles = 4,
        showWalls = 5,
        showSprings = 6,
        showBombs = 7,
        showTeleports = 8,
        resetShotCount = 9,
    };

    explicit MGTutorialStepCustom(std::int32_t kind = 0) : kind_(kind) {}

    void runStep(XJTutorialController* tutorial, XJGameController* game) override;
    void pauseStep() override {}
    void resumeStep() override {}

    std::int32_t getKind() const { return kind_; }

private:
    std::int32_t kind_ = 0;
};
