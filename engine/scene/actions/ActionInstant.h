#pragma once
// An action that acts once, in the first step after it starts.
#include "engine/scene/actions/FiniteTimeAction.h"

namespace dk {

class ActionInstant : public FiniteTimeAction {
public:
    ActionInstant* clone() const override { return nullptr; }
    ActionInstant* reverse() const override { return nullptr; }
    bool isDone() const override { return true; }
    // update(1), whatever the dt.
    void step(float dt) override;

protected:
    ActionInstant() = default;
};

}  // namespace dk
