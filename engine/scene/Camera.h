#pragma once
// Least stand-in for a camera: a node with a flag, a 2D projection over the director's window and
// the process-wide visiting-camera slot, enough for camera masks and screen-point hit tests. It
// joins its scene's camera list while it runs and applies the GL view's default viewport.
#include <cstdint>

#include "engine/core/math/Mat4.h"
#include "engine/core/math/Vec3.h"
#include "engine/scene/Node.h"

namespace dk {

class Camera : public Node {
public:
    // Orthographic projection over (0, 0)-(window width, window height), depth -1024..1024.
    static Camera* create();

    // The camera a scene is being drawn (or a touch offered) through; null otherwise.
    static Camera* getVisitingCamera();
    static void setVisitingCamera(Camera* camera);

    std::uint16_t getCameraFlag() const { return _cameraFlag; }
    const Mat4& getProjectionMatrix() const { return _projection; }
    // projection x inverse of the node-to-world transform
    Mat4 getViewProjectionMatrix() const;
    // Window point in points (origin bottom left) with a depth 0..1 to a world point.
    Vec3 unprojectGL(const Vec3& src) const;

    // Lower draws first: 127 x 256 without a frame buffer, plus the depth.
    int getRenderOrder() const { return 127 * 256 + _depth; }
    // The projection again from the director's window size.
    void initDefault();
    void setAdditionalProjection(const Mat4& mat) { _projection = mat * _projection; }
    // Sets the GL view's default viewport and remembers the one it replaced.
    void apply();
    // Without a background brush there is nothing to clear.
    void clearBackground() {}
    void restore();

    void onEnter() override;
    void onExit() override;

private:
    Mat4 _projection;
    std::uint16_t _cameraFlag = 1;
    std::int8_t _depth = 0;
    Scene* _scene = nullptr;
    int _oldViewport[4] = {0, 0, 0, 0};
};

}  // namespace dk
