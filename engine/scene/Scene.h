#pragma once
// Root of a tree the director runs. It owns a default camera (its first child) and draws the whole
// tree once for every visible camera, in camera order.
#include <string>
#include <vector>

#include "engine/core/math/Mat4.h"
#include "engine/scene/Node.h"

namespace dk {

class Camera;
class EventCustom;
class EventListenerCustom;
class Renderer;

class Scene : public Node {
public:
    static Scene* create();

    ~Scene() override;
    std::string getDescription() const override;
    // Content size = the director's window size.
    bool init() override;

    // Everything but the default camera leaves; the camera is taken out and put back, so on a
    // running scene it exits, enters again and rejoins the camera list. Both forms keep it.
    void removeAllChildren() override;
    void removeAllChildren(bool cleanup) override;
    // The default camera is never removed: a scene without it would keep a dangling pointer.
    void removeChild(Node* child, bool cleanup = true) override;
    using Node::removeChild;

    // Sorted by render order first when the order is dirty; equal orders keep their joining order.
    const std::vector<Camera*>& getCameras();
    // A child of the scene; borrowed.
    Camera* getDefaultCamera() const { return _defaultCamera; }
    void setCameraOrderDirty() { _cameraOrderDirty = true; }

    // One view.
    virtual void render(Renderer* renderer, const Mat4& eyeTransform, const Mat4* eyeProjection);
    // For every visible camera: the camera visits, its frame buffer and viewport apply, the tree is
    // visited and the renderer draws. Eye transforms and projections are optional (null).
    virtual void render(Renderer* renderer, const Mat4* eyeTransforms, const Mat4* eyeProjections,
                        unsigned int multiViewCount);

    // The director's projection changed: the default camera takes the new default projection.
    void onProjectionChanged(EventCustom* event);

protected:
    Scene();

    friend class Camera;

    std::vector<Camera*> _cameras;  // not retained: cameras join on enter and leave on exit
    Camera* _defaultCamera = nullptr;
    bool _cameraOrderDirty = true;
    RefPtr<EventListenerCustom> _event;
};

}  // namespace dk
