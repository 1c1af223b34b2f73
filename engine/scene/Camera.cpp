#include "engine/scene/Camera.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <new>

#include "engine/core/Director.h"
#include "engine/core/math/Vec4.h"
#include "engine/platform/GLView.h"
#include "engine/scene/Scene.h"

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
    camera->initDefault();
    camera->autorelease();
    return camera;
}

void Camera::initDefault() {
    const Size& win = Director::getInstance()->getWinSize();
    Mat4::createOrthographicOffCenter(0, win.width, 0, win.height, -1024, 1024, &_projection);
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

void Camera::apply() {
    glGetIntegerv(GL_VIEWPORT, _oldViewport);
    if (GLView* view = Director::getInstance()->getOpenGLView()) {
        const Rect& vp = view->getDefaultViewport();
        glViewport(GLint(vp.origin.x), GLint(vp.origin.y), GLsizei(vp.size.width), GLsizei(vp.size.height));
    }
}

void Camera::restore() { glViewport(_oldViewport[0], _oldViewport[1], _oldViewport[2], _oldViewport[3]); }

void Camera::onEnter() {
    if (!_scene) {
        if (Scene* scene = getScene()) {
            auto& cameras = scene->_cameras;
            if (std::find(cameras.begin(), cameras.end(), this) == cameras.end()) {
                _scene = scene;
                cameras.push_back(this);
                scene->setCameraOrderDirty();
            }
        }
    }
    Node::onEnter();
}

void Camera::onExit() {
    if (_scene) {
        auto& cameras = _scene->_cameras;
        cameras.erase(std::remove(cameras.begin(), cameras.end(), this), cameras.end());
        _scene = nullptr;
    }
    Node::onExit();
}

}  // namespace dk
