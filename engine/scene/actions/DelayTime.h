#pragma once
// Waits for its duration and changes nothing.
#include "engine/scene/actions/ActionInterval.h"

namespace dk {

class DelayTime : public ActionInterval {
public:
    // Duration in seconds.
    static DelayTime* create(float duration);

    DelayTime* clone() const override;
    DelayTime* reverse() const override;
    void update(float t) override;

protected:
    DelayTime() = default;
};

}  // namespace dk
