#pragma once
// Root of a tree the director runs. Placeholder: the scene draws its whole tree once; it keeps the
// list of the cameras that entered it (ordered by render order on request) and re-initialises its
// default camera when the projection changes. Making the default camera and drawing through the
// cameras arrive with the full class.

#include <vector>

#include "engine/core/math/Mat4.h"
#include "engine/scene/Node.h"

namespace dk {

class Camera;
class EventListenerCustom;
class Renderer;

class Scene : public Node {
public:
    static Scene* create();

    ~Scene() override;
    bool init() override;

    // Visits the tree with the eye transform, then lets the renderer run what was queued.
    virtual void render(Renderer* renderer, const Mat4& eyeTransform, const Mat4* eyeProjection);

    // The cameras in render order (stable: equal orders keep their joining order).
    const std::vector<Camera*>& getCameras();
    Camera* getDefaultCamera() const { return _defaultCamera; }
    void onProjectionChanged();

protected:
    friend class Camera;

    std::vector<Camera*> _cameras;  // not retained
    Camera* _defaultCamera = nullptr;
    bool _cameraOrderDirty = true;
    EventListenerCustom* _projectionListener = nullptr;
};

}  // namespace dk
