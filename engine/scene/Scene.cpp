#include "engine/scene/Scene.h"

#include <new>

#include "engine/renderer/Renderer.h"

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

void Scene::render(Renderer* renderer, const Mat4& eyeTransform, const Mat4* /*eyeProjection*/) {
    if (!renderer) return;
    visit(renderer, eyeTransform, 0);
    renderer->render();
}

}  // namespace dk
