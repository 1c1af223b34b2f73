#pragma once
// The empty action: completes a sequence or spawn built from a single action.
#include "engine/scene/actions/FiniteTimeAction.h"

namespace dk {

class ExtraAction : public FiniteTimeAction {
public:
    static ExtraAction* create();

    ExtraAction* clone() const override;
    ExtraAction* reverse() const override;
    void step(float dt) override;
    void update(float t) override;

protected:
    ExtraAction() = default;
};

}  // namespace dk
