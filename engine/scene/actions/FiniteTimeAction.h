#pragma once
// An action with a duration in seconds.
#include "engine/scene/actions/Action.h"

namespace dk {

class FiniteTimeAction : public Action {
public:
    // In seconds.
    float getDuration() const { return _duration; }
    void setDuration(float duration) { _duration = duration; }

    FiniteTimeAction* clone() const override { return nullptr; }
    FiniteTimeAction* reverse() const override { return nullptr; }

protected:
    FiniteTimeAction() = default;

    float _duration = 0.0f;
};

}  // namespace dk
