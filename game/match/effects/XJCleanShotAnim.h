#pragma once
// The clean-shot banner: it wipes open from its middle next to the basket, holds for a second with
// a blinking sheen over it and wipes shut. Invisible between plays.
#include "engine/core/math/Vec2.h"
#include "engine/scene/Node.h"

namespace dk {
class ProgressTimer;
class Sprite;
}

class XJCleanShotAnim : public dk::Node {
public:
    static constexpr const char* kBannerFrame = "clean_shot_1.png";
    static constexpr const char* kOverlayFrame = "clean_shot_2.png";

    // Autoreleased; null when a frame is not loaded.
    static XJCleanShotAnim* create();
    ~XJCleanShotAnim() override;

    bool init() override;

    // Plays the banner from the start at position + (70, 60).
    void resetAnim(const dk::Vec2& position);

    dk::ProgressTimer* getWipe() const { return wipe_; }
    dk::Sprite* getOverlay() const { return overlay_; }

protected:
    XJCleanShotAnim() = default;

private:
    dk::ProgressTimer* wipe_ = nullptr;  // a child
    dk::Sprite* overlay_ = nullptr;  // a child
};
