#pragma once
// Least stand-in for a camera: a node with a flag, a 2D projection over the director's window and
// the process-wide visiting-camera slot, enough for camera masks and screen-point hit tests.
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
    // Whether the camera's own transform changed since it was last visited. The stand-in never moves.
    bool isViewProjectionUpdated() const { return false; }
    const Mat4& getProjectionMatrix() const { return _projection; }
    // projection x inverse of the node-to-world transform
    Mat4 getViewProjectionMatrix() const;
    // Window point in points (origin bottom left) with a depth 0..1 to a world point.
    Vec3 unprojectGL(const Vec3& src) const;

private:
    Mat4 _projection;
    std::uint16_t _cameraFlag = 1;
};

}  // namespace dk
