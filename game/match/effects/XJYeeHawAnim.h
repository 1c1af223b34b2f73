#pragma once
// The cheer for a triple multiplier: a picture that pops up in the middle of the screen, turns a
// little and blows up out of sight. Invisible between plays.
#include "engine/scene/Node.h"

namespace dk {
class Sprite;
}

class XJYeeHawAnim : public dk::Node {
public:
    static constexpr const char* kFrame = "yeehaw.png";

    // Autoreleased; null when the picture's frame is not loaded.
    static XJYeeHawAnim* create();
    ~XJYeeHawAnim() override;

    bool init() override;

    // Plays the cheer from the start, cutting short one that is still running.
    void resetAnim();

    dk::Sprite* getSprite() const { return sprite_; }

protected:
    XJYeeHawAnim() = default;

private:
    dk::Sprite* sprite_ = nullptr;  // a child
};
