#pragma once
// The Jupiter field's sunrise: a turning sun that climbs a curved path every so often, and while it
// climbs, six lens flares on the overlay stand in a line mirrored against it. The flares are
// children of the flare layer, not of this node. Main thread only.
#include <vector>

#include "engine/core/math/Vec2.h"
#include "engine/scene/Node.h"
#include "engine/scene/actions/BezierActions.h"

namespace dk {
class Sprite;
}

class XJLensFlare : public dk::Node {
public:
    static XJLensFlare* create();

    // The sun (this node's child) at its start below the screen, its path, and the flares on
    // `flareLayer`, hidden; no flares on a low-end device. False when the sun's frame is not loaded.
    bool initLensFlare(dk::Node* flareLayer);
    // The sun goes back to its start; after a wait it climbs its path in 30 s with the flares shown,
    // then waits again.
    void animate();
    // While the sun climbs, the flares follow it.
    void update(float dt) override;

    // Set before initLensFlare.
    void setLowEnd(bool lowEnd) { lowEnd_ = lowEnd; }
    bool isActive() const { return active_; }
    dk::Sprite* getSun() const { return sun_; }
    const std::vector<dk::Sprite*>& getFlares() const { return flares_; }
    const dk::Vec2& getSunStart() const { return sunStart_; }
    const dk::BezierConfig& getPath() const { return path_; }

protected:
    XJLensFlare() = default;

private:
    void setFlaresVisible(bool visible);

    dk::BezierConfig path_;
    dk::Sprite* sun_ = nullptr;  // a child
    std::vector<dk::Sprite*> flares_;  // children of the flare layer
    bool active_ = false;
    bool lowEnd_ = false;
    dk::Vec2 topRight_;
    dk::Vec2 sunStart_;
};
