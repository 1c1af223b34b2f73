/*
 * Makes a component in two steps: allocate without throwing, delete it if init fails, autorelease
 * it on success.
 */
#include "engine/scene/Component.h"

#include <new>

namespace dk {

Component* Component::create() {
    auto* component = new (std::nothrow) Component();
    if (!component) return nullptr;
    if (!component->init()) {
        delete component;
        return nullptr;
    }
    component->autorelease();
    return component;
}

}  // namespace dk
