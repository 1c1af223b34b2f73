#pragma once
// The dotted preview of a throw while the player aims: the ball's rising path from the release
// point up to the apex, sampled every 0.05 s of flight and drawn as white segments. The node sits
// at the release point; the sampled points are relative to it.
#include <memory>
#include <vector>

#include "engine/core/base/RefPtr.h"
#include "engine/core/math/Vec2.h"
#include "engine/scene/Node.h"

class XJGameContext;
class XJGameController;

namespace dk {
class DrawNode;
}

class XJTrail : public dk::Node {
public:
    // Seconds of flight between two points of the path.
    static constexpr float kSampleStep = 0.05f;
    // Most points sampled for one path: an apex time that is not finite stops here, never hangs.
    static constexpr int kMaxSamples = 200;
    static constexpr float kSegmentRadius = 1.0f;

    // A new trail with its drawing, holding its maker's reference (not autoreleased); its layer
    // retains it as a child too.
    static dk::RefPtr<XJTrail> create();

    // Recomputes the path from `release` up to `apex` (points) with the launch velocity the throw
    // will use, and redraws it. Nothing without a context.
    void update(const dk::Vec2& apex, const dk::Vec2& release);
    // Empties the points and the drawing.
    void clear();
    // Empties the points only.
    void clearPoints() { points_.clear(); }

    // The release point, then the sampled points relative to it.
    const std::vector<dk::Vec2>& getPoints() const { return points_; }

    void setContext(std::shared_ptr<XJGameContext> context) { context_ = std::move(context); }
    std::shared_ptr<XJGameContext> getContext() const { return context_; }
    void setController(XJGameController* controller) { controller_ = controller; }
    XJGameController* getController() const { return controller_; }
    dk::DrawNode* getDrawNode() const { return drawNode_; }

protected:
    XJTrail() = default;

private:
    void redraw();

    std::shared_ptr<XJGameContext> context_;
    XJGameController* controller_ = nullptr;  // not retained
    std::vector<dk::Vec2> points_;
    dk::DrawNode* drawNode_ = nullptr;  // a child
};
