#pragma once
// A node that owns a projection and derives its view from its own world transform. Each scene draws
// through its cameras; while one is being rendered (or offered touches) it is the visiting camera.

#include <GLES2/gl2.h>

#include <cstdint>

#include "engine/core/math/Mat4.h"
#include "engine/core/math/Size.h"
#include "engine/core/math/Vec2.h"
#include "engine/core/math/Vec3.h"
#include "engine/renderer/Viewport.h"
#include "engine/scene/Node.h"

namespace dk {

class CameraBackgroundBrush;
class Scene;

class Camera : public Node {
public:
    // A camera set up for the director's projection and window size, depth 0; autoreleased.
    static Camera* create();

    // The camera a scene is being drawn (or a touch offered) through; null otherwise.
    // Borrowed; not retained. Engine thread only, like every member.
    static Camera* getVisitingCamera();
    static void setVisitingCamera(Camera* camera);
    // In pixels of the window.
    static const experimental::Viewport& getDefaultViewport();
    static void setDefaultViewport(const experimental::Viewport& viewport);

    ~Camera() override;

    // 3D: a 60 degree perspective from (w/2, h/2, zEye) looking at the window's centre; 2D: an
    // orthographic box over the window, depth -1024..1024; custom: unchanged. Always true.
    bool initDefault();

    virtual void lookAt(const Vec3& target, const Vec3& up = Vec3(0.0f, 1.0f, 0.0f));

    const Mat4& getProjectionMatrix() const { return _projection; }
    // Recomputed only when the world transform changed since the last call.
    const Mat4& getViewMatrix() const;
    const Mat4& getViewProjectionMatrix() const;
    void setAdditionalProjection(const Mat4& mat);

    // World point to window point in points, origin bottom left.
    Vec2 projectGL(const Vec3& src) const;
    // Window point (origin bottom left) with a depth 0..1 to a world point, over the window size.
    Vec3 unprojectGL(const Vec3& src) const;
    Vec3 unproject(const Vec3& src) const { return unprojectGL(src); }
    void unproject(const Size& viewport, const Vec3* src, Vec3* dst) const;
    // The negated view-space z of the transform's translation.
    float getDepthInView(const Mat4& transform) const;

    std::int8_t getDepth() const { return _depth; }
    void setDepth(std::int8_t depth);
    std::int32_t getRenderOrder() const;
    std::uint16_t getCameraFlag() const { return _cameraFlag; }
    void setCameraFlag(std::uint16_t flag) { _cameraFlag = flag; }
    bool isViewProjectionUpdated() const { return _viewProjectionUpdated; }

    // Retained by the camera; borrowed by the caller.
    CameraBackgroundBrush* getBackgroundBrush() const { return _clearBrush; }
    void setBackgroundBrush(CameraBackgroundBrush* brush);

    // Joins the scene's camera list (leaving the previous scene's); null leaves it.
    void setScene(Scene* scene);

    // Around the visit of the scene: apply, clearBackground, visit and render, restore.
    void apply();
    void clearBackground();
    void restore();

    void onEnter() override;
    void onExit() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;
    using Node::visit;

protected:
    Camera();
    void applyViewport();

    Scene* _scene = nullptr;
    Mat4 _projection;
    mutable Mat4 _view;
    mutable Mat4 _viewInv;  // the world transform _view was derived from
    mutable Mat4 _viewProjection;
    mutable bool _viewProjectionDirty = true;
    bool _viewProjectionUpdated = false;
    std::uint16_t _cameraFlag = 1;
    std::int8_t _depth = -1;
    RefPtr<CameraBackgroundBrush> _clearBrush;
    GLint _oldViewport[4] = {0, 0, 0, 0};
};

}  // namespace dk
