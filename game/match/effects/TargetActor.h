#pragma once
// The aim marker: a target drawn where the ball's flight will peak, pulsing between full size and
// 0.6 with a period of 0.4 s.
#include "engine/scene/Node.h"

namespace dk {
class Sprite;
}

class TargetActor : public dk::Node {
public:
    static constexpr const char* kTargetFrame = "target.png";
    static constexpr float kPulseScale = 0.6f;
    static constexpr float kPulseHalfPeriod = 0.2f;

    // Autoreleased; null when memory is short or init fails.
    static TargetActor* create();

    bool init() override;

    dk::Sprite* getTarget() const { return target_; }

protected:
    TargetActor() = default;

private:
    dk::Sprite* target_ = nullptr;  // a child
};
