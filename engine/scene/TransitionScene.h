#pragma once
// A scene that animates from one scene to another. Placeholder: the director only needs to tell a
// transition apart from other scenes.

#include <new>

#include "engine/scene/Scene.h"

namespace dk {

class TransitionScene : public Scene {
public:
    static TransitionScene* create() {
        auto* scene = new (std::nothrow) TransitionScene();
        if (scene && scene->init()) {
            scene->autorelease();
            return scene;
        }
        delete scene;
        return nullptr;
    }
};

}  // namespace dk
