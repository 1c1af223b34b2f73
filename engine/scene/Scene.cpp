#include "engine/scene/Scene.h"

#include <algorithm>
#include <deque>
#include <new>

#include "engine/core/Director.h"
#include "engine/core/base/StringUtils.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/core/events/EventListenerCustom.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/Camera.h"

namespace dk {

Scene::Scene() {
    setPositionIgnoresAnchor(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    _defaultCamera = Camera::create();
    if (_defaultCamera) addChild(_defaultCamera);
    if (EventDispatcher* dispatcher = _director->getEventDispatcher()) {
        _event.reset(dispatcher->addCustomListener(Director::EVENT_PROJECTION_CHANGED,
                                                   [this](EventCustom* event) { onProjectionChanged(event); }));
    }
    Camera::setVisitingCamera(nullptr);
}

Scene::~Scene() {
    if (_event) {
        // The node's own retained dispatcher: the director may be gone before its last scene.
        if (_eventDispatcher) _eventDispatcher->removeEventListener(_event);
        _event = nullptr;
    }
}

Scene* Scene::create() {
    auto* scene = new (std::nothrow) Scene();
    if (scene && scene->init()) {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

bool Scene::init() {
    setContentSize(_director->getWinSize());
    return true;
}

std::string Scene::getDescription() const { return StringUtils::format("<Scene | tag = %d>", _tag); }

void Scene::removeAllChildren() { removeAllChildren(true); }

void Scene::removeAllChildren(bool cleanup) {
    const RefPtr<Camera> camera(_defaultCamera);
    Node::removeAllChildren(cleanup);
    if (camera) addChild(camera);
}

void Scene::removeChild(Node* child, bool cleanup) {
    if (child != nullptr && child == _defaultCamera) return;
    Node::removeChild(child, cleanup);
}

const std::vector<Camera*>& Scene::getCameras() {
    if (_cameraOrderDirty) {
        std::stable_sort(_cameras.begin(), _cameras.end(),
                         [](const Camera* a, const Camera* b) { return a->getRenderOrder() < b->getRenderOrder(); });
        _cameraOrderDirty = false;
    }
    return _cameras;
}

void Scene::render(Renderer* renderer, const Mat4& eyeTransform, const Mat4* eyeProjection) {
    render(renderer, &eyeTransform, eyeProjection, 1);
}

namespace {
// The camera lists render() walks, one per nesting level of renders (a node's visit may render
// another scene), kept from frame to frame so that taking the copy allocates only when cameras are
// added. A deque: growing it leaves the lists of outer levels where they are. GL thread only.
std::deque<std::vector<Camera*>> s_cameraCopies;
std::size_t s_renderDepth = 0;
}  // namespace

void Scene::render(Renderer* renderer, const Mat4* eyeTransforms, const Mat4* eyeProjections,
                   unsigned int multiViewCount) {
    if (!renderer) return;
    Director* director = _director;
    const Mat4 transform = getNodeToParentTransform();

    // A copy: a node's visit may add or remove cameras.
    if (s_cameraCopies.size() <= s_renderDepth) s_cameraCopies.emplace_back();
    std::vector<Camera*>& cameras = s_cameraCopies[s_renderDepth];
    cameras.assign(getCameras().begin(), getCameras().end());
    ++s_renderDepth;
    for (Camera* camera : cameras) {
        if (!camera->isVisible()) continue;
        Camera::setVisitingCamera(camera);

        for (unsigned int i = 0; i < multiViewCount; ++i) {
            if (eyeProjections)
                camera->setAdditionalProjection(eyeProjections[i] * camera->getProjectionMatrix().getInversed());
            if (eyeTransforms) camera->setAdditionalTransform(eyeTransforms[i].getInversed());
            director->pushProjectionMatrix(i);
            director->loadProjectionMatrix(camera->getViewProjectionMatrix(), i);
        }

        camera->apply();
        camera->clearBackground();
        visit(renderer, transform, 0);
        renderer->render();
        camera->restore();

        for (unsigned int i = 0; i < multiViewCount; ++i) director->popProjectionMatrix(i);
    }
    --s_renderDepth;
    Camera::setVisitingCamera(nullptr);
}

void Scene::onProjectionChanged(EventCustom* /*event*/) {
    if (_defaultCamera) _defaultCamera->initDefault();
}

}  // namespace dk
