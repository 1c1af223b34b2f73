#pragma once
// The streak multiplier's badge ("x2" or "x3"): it pops up at the basket, jumps and fades while it
// grows. Stays visible at opacity 0 between plays.
#include "engine/core/math/Vec2.h"
#include "engine/scene/Node.h"

namespace dk {
class Sprite;
}

class XJMultiplierAnim : public dk::Node {
public:
    // Kind 0 shows "multx2.png", any other kind "multx3.png". Null when the frame is not loaded.
    static XJMultiplierAnim* create(int kind);
    ~XJMultiplierAnim() override;

    // Plays the badge from the start near `position` (layer points), cutting short a running play.
    void resetAnim(dk::Vec2 position);

    int getKind() const { return kind_; }
    dk::Sprite* getBadge() const { return badge_; }

protected:
    XJMultiplierAnim() = default;

private:
    bool initWithKind(int kind);

    int kind_ = 0;
    dk::Sprite* badge_ = nullptr;  // a child
};
