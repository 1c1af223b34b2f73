/*
 * Camera node. It holds a projection and caches its view and view-projection matrices, redoing
 * them when its world transform changes. It joins its scene's camera list on entering and leaves
 * it on exiting. File statics hold the visiting camera and a default viewport. makeVisiting gives
 * that camera to the renderer through a VisitingRenderCamera, which computes the cull view at most
 * once per visit. apply saves the GL viewport and restore puts it back, so the two are used in
 * pairs.
 */
#include "engine/scene/Camera.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/core/Director.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vec4.h"
#include "engine/renderer/RenderCamera.h"
#include "engine/scene/CameraBackgroundDepthBrush.h"
#include "engine/scene/Scene.h"

namespace dk {

namespace {
Camera* s_visitingCamera = nullptr;
experimental::Viewport s_defaultViewport;

// The visiting camera as the renderer asks about it.
class VisitingRenderCamera final : public RenderCamera {
public:
    Camera* camera = nullptr;

    float getDepthInView(const Mat4& transform) const override { return camera->getDepthInView(transform); }
    const CullView& getCullView() const override {
        // The cull view is taken on the first request after beginVisit; camera or window changes
        // later in the same visit are not seen.
        if (!_cullViewTaken) {
            Director* director = Director::getInstance();
            _cullView.viewProjection = camera->getViewProjectionMatrix();
            _cullView.winSize = director->getWinSize();
            _cullView.visible = Rect(director->getVisibleOrigin(), director->getVisibleSize());
            _cullViewTaken = true;
        }
        return _cullView;
    }
    bool isRunningSceneCamera() const override { return camera == Director::getInstance()->getRunningSceneCamera(); }

    void beginVisit(Camera* visiting) {
        camera = visiting;
        _cullViewTaken = false;
    }

private:
    mutable bool _cullViewTaken = false;
    mutable CullView _cullView;
};

VisitingRenderCamera s_renderCamera;

void makeVisiting(Camera* camera) {
    s_visitingCamera = camera;
    s_renderCamera.beginVisit(camera);
    // A null camera also clears the renderer's visiting camera, so the adapter is installed only
    // with a camera set.
    RenderCamera::setVisiting(camera != nullptr ? &s_renderCamera : nullptr);
}
}  // namespace

// By default the camera clears depth to 1.
Camera::Camera() { _clearBrush.reset(CameraBackgroundBrush::createDepthBrush(1.0f)); }

Camera::~Camera() {
    _clearBrush = nullptr;
    // A camera destroyed while visiting clears the global and the renderer's reference to it.
    if (s_visitingCamera == this) makeVisiting(nullptr);
}

Camera* Camera::create() {
    auto* camera = new (std::nothrow) Camera();
    if (!camera) return nullptr;
    camera->initDefault();
    camera->autorelease();
    camera->setDepth(0);
    return camera;
}

Camera* Camera::getVisitingCamera() { return s_visitingCamera; }

void Camera::setVisitingCamera(Camera* camera) { makeVisiting(camera); }

const experimental::Viewport& Camera::getDefaultViewport() { return s_defaultViewport; }

void Camera::setDefaultViewport(const experimental::Viewport& viewport) { s_defaultViewport = viewport; }

bool Camera::initDefault() {
    Director* director = Director::getInstance();
    const Size& size = director->getWinSize();
    switch (director->getProjection()) {
        case Director::Projection::_3D: {
            const float zeye = director->getZEye();
            // 60 degree perspective with near plane 10 and far plane half the window height beyond
            // the eye distance. The camera sits at zeye over the window's centre, looking at z = 0
            // with y up.
            Mat4::createPerspective(60.0f, size.width / size.height, 10.0f, zeye + size.height / 2.0f, &_projection);
            _viewProjectionDirty = true;
            setPosition3D(Vec3(size.width / 2.0f, size.height / 2.0f, zeye));
            lookAt(Vec3(size.width / 2.0f, size.height / 2.0f, 0.0f), Vec3(0.0f, 1.0f, 0.0f));
            break;
        }
        case Director::Projection::_2D:
            // Orthographic over the window in points, with y up and depth from -1024 to 1024.
            Mat4::createOrthographicOffCenter(0.0f, size.width, 0.0f, size.height, -1024.0f, 1024.0f, &_projection);
            _viewProjectionDirty = true;
            setPosition3D(Vec3(0.0f, 0.0f, 0.0f));
            setRotation3D(Vec3(0.0f, 0.0f, 0.0f));
            break;
        default:
            break;  // a custom projection is the owner's to set
    }
    return true;
}

// Builds an orthonormal basis with z pointing from target to camera, stores it as a rotation, and
// keeps the position. up must not be parallel to that direction, or the cross product is zero.
void Camera::lookAt(const Vec3& target, const Vec3& up) {
    Vec3 upv = up;
    upv.normalize();
    Vec3 zaxis = getPosition3D() - target;
    zaxis.normalize();
    Vec3 xaxis;
    Vec3::cross(upv, zaxis, &xaxis);
    xaxis.normalize();
    Vec3 yaxis;
    Vec3::cross(zaxis, xaxis, &yaxis);
    yaxis.normalize();

    Mat4 rotation;  // identity: the fourth row and column stay as they are
    rotation.m[0] = xaxis.x;
    rotation.m[1] = xaxis.y;
    rotation.m[2] = xaxis.z;
    rotation.m[4] = yaxis.x;
    rotation.m[5] = yaxis.y;
    rotation.m[6] = yaxis.z;
    rotation.m[8] = zaxis.x;
    rotation.m[9] = zaxis.y;
    rotation.m[10] = zaxis.z;

    Quaternion q;
    Quaternion::createFromRotationMatrix(rotation, &q);
    q.normalize();
    setRotationQuaternion(q);
}

const Mat4& Camera::getViewMatrix() const {
    const Mat4 world = getNodeToWorldTransform();
    // The cache key is the world transform compared byte for byte, so any change in it rebuilds
    // the view.
    if (std::memcmp(world.m, _viewInv.m, sizeof world.m) != 0) {
        // This makes the next getViewProjectionMatrix multiply again.
        _viewProjectionDirty = true;
        _viewInv = world;
        _view = world.getInversed();
    }
    return _view;
}

const Mat4& Camera::getViewProjectionMatrix() const {
    // Called for its side effect of refreshing _view and the dirty flag first.
    getViewMatrix();
    if (_viewProjectionDirty) {
        _viewProjectionDirty = false;
        Mat4::multiply(_projection, _view, &_viewProjection);
    }
    return _viewProjection;
}

void Camera::setAdditionalProjection(const Mat4& mat) {
    // Each call multiplies onto the current projection, so repeated calls add up.
    _projection = mat * _projection;
    getViewProjectionMatrix();
}

Vec2 Camera::projectGL(const Vec3& src) const {
    const Size& size = Director::getInstance()->getWinSize();
    Vec4 clip;
    getViewProjectionMatrix().transformVector(Vec4(src.x, src.y, src.z, 1.0f), &clip);
    // Clip space to window coordinates with y up: normalised x of -1, 0 and 1 give 0, width / 2
    // and width.
    return Vec2(size.width * (clip.x / clip.w + 1.0f) * 0.5f, size.height * (clip.y / clip.w + 1.0f) * 0.5f);
}

Vec3 Camera::unprojectGL(const Vec3& src) const {
    Vec3 dst;
    unproject(Director::getInstance()->getWinSize(), &src, &dst);
    return dst;
}

void Camera::unproject(const Size& viewport, const Vec3* src, Vec3* dst) const {
    // Window coordinates to normalised ones: x = width / 2 gives 0, and depth 0..1 maps to -1..1.
    // The perspective divide is skipped when w is 0.
    Vec4 screen(2.0f * src->x / viewport.width - 1.0f, 2.0f * src->y / viewport.height - 1.0f, 2.0f * src->z - 1.0f,
                1.0f);
    getViewProjectionMatrix().getInversed().transformVector(&screen);
    if (screen.w != 0.0f) {
        screen.x /= screen.w;
        screen.y /= screen.w;
        screen.z /= screen.w;
    }
    dst->x = screen.x;
    dst->y = screen.y;
    dst->z = screen.z;
}

// Depth of the transform's translation in this camera's view space, negated so points in front of
// it, along -z, come out positive. It inverts the world transform again rather than using the
// cached view.
float Camera::getDepthInView(const Mat4& transform) const {
    const Mat4 view = getNodeToWorldTransform().getInversed();
    const float* v = view.m;
    const float* t = transform.m;
    return -(v[2] * t[12] + v[6] * t[13] + v[10] * t[14] + v[14]);
}

void Camera::setDepth(std::int8_t depth) {
    if (_depth == depth) return;
    _depth = depth;
    // The scene re-sorts its cameras later, using this flag.
    if (_scene) _scene->_cameraOrderDirty = true;
}

// Depth -128..127 gives 0x7E80..0x7F7F, so render order follows depth.
std::int32_t Camera::getRenderOrder() const { return 0x7F00 + std::int32_t(_depth); }

// Replaces the current brush; with null, clearBackground draws nothing.
void Camera::setBackgroundBrush(CameraBackgroundBrush* brush) { _clearBrush.reset(brush); }

// The camera leaves the old scene's list before joining the new one, and is added only if not
// already listed. Only an add marks the order dirty.
void Camera::setScene(Scene* scene) {
    if (_scene == scene) return;
    if (_scene) {
        auto& cameras = _scene->_cameras;
        for (auto it = cameras.begin(); it != cameras.end(); ++it) {
            if (*it == this) {
                cameras.erase(it);
                break;
            }
        }
        _scene = nullptr;
    }
    if (scene) {
        _scene = scene;
        auto& cameras = scene->_cameras;
        if (std::find(cameras.begin(), cameras.end(), this) == cameras.end()) {
            cameras.push_back(this);
            scene->_cameraOrderDirty = true;
        }
    }
}

void Camera::onEnter() {
    if (!_scene) {
        // A scene set before entering is kept.
        if (Scene* scene = Node::getScene()) setScene(scene);
    }
    Node::onEnter();
}

void Camera::onExit() {
    setScene(nullptr);
    Node::onExit();
}

void Camera::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) {
    // Records _transformUpdated before Node::visit runs.
    _viewProjectionUpdated = _transformUpdated;
    Node::visit(renderer, parentTransform, parentFlags);
}

void Camera::apply() {
    _viewProjectionUpdated = _transformUpdated;
    applyViewport();
}

void Camera::applyViewport() {
    // Saved for restore(), which must follow.
    glGetIntegerv(GL_VIEWPORT, _oldViewport);
    // Every camera uses the same static default viewport.
    glViewport(GLint(s_defaultViewport.getLeft()), GLint(s_defaultViewport.getBottom()),
               GLsizei(s_defaultViewport.getWidth()), GLsizei(s_defaultViewport.getHeight()));
}

void Camera::clearBackground() {
    if (_clearBrush) _clearBrush->drawBackground(this);
}

void Camera::restore() { glViewport(_oldViewport[0], _oldViewport[1], _oldViewport[2], _oldViewport[3]); }

}  // namespace dk
