#pragma once
// A kite of the classic field: it sways up and to the left and back while its height shrinks and
// grows, on a string drawn from a fixed point on the ground. The owner calls update every frame so
// the string follows the kite. Sits at its layer's origin, so its children's positions are layer
// positions. Main thread only.
#include "engine/core/math/Color.h"
#include "engine/core/math/Vec2.h"
#include "engine/scene/Node.h"

namespace dk {
class DrawNode;
class Sprite;
}  // namespace dk

class XJKite : public dk::Node {
public:
    static constexpr const char* kFrame = "cf_kite.png";
    static constexpr float kStringRadius = 0.6f;
    static constexpr dk::Color4F kStringColor{0.55f, 0.55f, 0.55f, 0.45f};

    static XJKite* create();

    // The kite at the position and scale, and the string's fixed end: 45 degrees down and to the
    // left of it, level with the bottom of the visible rectangle. False when the frame is not loaded.
    bool initKite(dk::Vec2 position, float scale);
    // One sway cycle; it starts the next when it ends.
    void runAnim();
    // Redraws the string to where the kite is now; nothing before initKite.
    void update(float dt) override;

    const dk::Vec2& getStringAnchor() const { return stringAnchor_; }
    // Where the string meets the kite now, in the kite node's coordinates.
    dk::Vec2 getStringEnd() const;
    dk::Sprite* getKiteSprite() const { return kite_; }
    dk::DrawNode* getStringNode() const { return string_; }

protected:
    XJKite() = default;

private:
    dk::Vec2 stringAnchor_;
    dk::DrawNode* string_ = nullptr;  // children
    dk::Sprite* kite_ = nullptr;
};
