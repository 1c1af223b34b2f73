#include "engine/scene/Scene.h"

#include <algorithm>
#include <new>

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/Camera.h"

namespace dk {

Scene* Scene::create() {
    auto* scene = new (std::nothrow) Scene();
    if (scene && scene->init()) {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

Scene::~Scene() {
    if (_projectionListener) {
        _eventDispatcher->removeEventListener(_projectionListener);
        _projectionListener->release();
    }
}

bool Scene::init() {
    if (!Node::init()) return false;
    if (!_projectionListener) {
        _projectionListener = _eventDispatcher->addCustomListener(Director::EVENT_PROJECTION_CHANGED,
                                                                  [this](EventCustom*) { onProjectionChanged(); });
        if (_projectionListener) _projectionListener->retain();
    }
    return true;
}

void Scene::onProjectionChanged() {
    if (_defaultCamera) _defaultCamera->initDefault();
}

const std::vector<Camera*>& Scene::getCameras() {
    if (_cameraOrderDirty) {
        std::stable_sort(_cameras.begin(), _cameras.end(),
                         [](const Camera* a, const Camera* b) { return a->getRenderOrder() < b->getRenderOrder(); });
        _cameraOrderDirty = false;
    }
    return _cameras;
}

void Scene::render(Renderer* renderer, const Mat4& eyeTransform, const Mat4* /*eyeProjection*/) {
    if (!renderer) return;
    visit(renderer, eyeTransform, 0);
    renderer->render();
}

}  // namespace dk
