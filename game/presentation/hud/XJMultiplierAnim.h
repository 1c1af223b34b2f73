#pragma once
// The x2 or x3 badge of a scoring streak: it pops up beside the basket, bounces up a little, swells
// and fades away. Hidden until its first play; transparent between plays.
#include "engine/core/math/Vec2.h"
#include "engine/scene/Node.h"

namespace dk {
class Sprite;
}

class XJMultiplierAnim : public dk::Node {
public:
    // Kind 0 is the x2 badge, any other kind the x3 badge. Null when its picture is not loaded.
    static XJMultiplierAnim* create(int kind);
    ~XJMultiplierAnim() override;

    // Plays the badge from the start near `position` (in the head-up display's space).
    void resetAnim(dk::Vec2 position);

    int getKind() const { return kind_; }
    dk::Sprite* getBadge() const { return badge_; }

private:
    XJMultiplierAnim() = default;
    bool initWithKind(int kind);

    int kind_ = 0;
    dk::Sprite* badge_ = nullptr;  // child
};
