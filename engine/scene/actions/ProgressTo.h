#pragma once
// Drives a progress timer's percentage from its value at the start to a given one.
#include "engine/scene/actions/ActionInterval.h"

namespace dk {

class ProgressTo : public ActionInterval {
public:
    // Duration in seconds; percentage 0 to 100.
    static ProgressTo* create(float duration, float percentage);
    bool initWithDuration(float duration, float percentage);

    ProgressTo* clone() const override;
    // Only a progress timer is driven; any other target is left alone.
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    ProgressTo() = default;

private:
    float _to = 0.0f;
    float _from = 0.0f;
};

}  // namespace dk
