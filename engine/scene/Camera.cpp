#include "engine/scene/Camera.h"

#include <new>

#include "engine/core/Director.h"
#include "engine/core/math/Vec4.h"

namespace dk {

namespace {
Camera* s_visitingCamera = nullptr;
}

Camera* Camera::create() {
    auto* camera = new (std::nothrow) Camera();
    if (!camera || !camera->init()) {
        delete camera;
        return nullptr;
    }
    const Size& win = Director::getInstance()->getWinSize();
    Mat4::createOrthographicOffCenter(0, win.width, 0, win.height, -1024, 1024, &camera->_projection);
    camera->autorelease();
    return camera;
}

Camera* Camera::getVisitingCamera() { return s_visitingCamera; }

void Camera::setVisitingCamera(Camera* camera) { s_visitingCamera = camera; }

Mat4 Camera::getViewProjectionMatrix() const {
    return _projection * getNodeToWorldTransform().getInversed();
}

Vec3 Camera::unprojectGL(const Vec3& src) const {
    const Size& win = Director::getInstance()->getWinSize();
    Vec4 v(2.0f * src.x / win.width - 1.0f, 2.0f * src.y / win.height - 1.0f, 2.0f * src.z - 1.0f,
           1.0f);
    getViewProjectionMatrix().getInversed().transformVector(&v);
    if (v.w != 0.0f) {
        v.x /= v.w;
        v.y /= v.w;
        v.z /= v.w;
    }
    return Vec3(v.x, v.y, v.z);
}

float Camera::getDepthInView(const Mat4& transform) const {
    const Mat4 view = getNodeToWorldTransform().getInversed();
    const float* v = view.m;
    const float* t = transform.m;
    return -(v[2] * t[12] + v[6] * t[13] + v[10] * t[14] + v[14]);
}

}  // namespace dk
