#include "engine/scene/Scene.h"

#include <new>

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

}  // namespace dk
