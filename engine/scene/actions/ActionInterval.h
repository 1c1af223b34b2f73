#pragma once
// An action that lasts a time: each step turns the elapsed time into a progress from 0 to 1.
#include "engine/scene/actions/FiniteTimeAction.h"

namespace dk {

class ActionInterval : public FiniteTimeAction {
public:
    // Durations below FLT_EPSILON (zero, negative) become FLT_EPSILON, so progress is always defined.
    bool initWithDuration(float d);

    // Seconds since the action started.
    float getElapsed() const { return _elapsed; }

    bool isDone() const override;
    // The first step after a start ignores its dt and reports progress 0.
    void step(float dt) override;
    void startWithTarget(Node* target) override;

protected:
    ActionInterval() = default;

    float _elapsed = 0.0f;
    bool _firstTick = true;
};

}  // namespace dk
