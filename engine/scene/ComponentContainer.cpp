/*
 * Keeps a node's components in a map keyed by name and calls their hooks. add and remove set and
 * clear the owner around onAdd and onRemove. visit, onEnter and onExit all go through
 * forEachComponent, which walks a retained snapshot so that hooks may change the map.
 */
#include "engine/scene/ComponentContainer.h"

#include "engine/core/base/Vector.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"

namespace dk {

ComponentContainer::ComponentContainer(Node* owner) : _owner(owner) { _components.max_load_factor(1.0f); }

ComponentContainer::~ComponentContainer() = default;

template <class F>
void ComponentContainer::forEachComponent(F&& f) {
    std::vector<RefPtr<Component>> nested;
    const bool outermost = !_walking;
    std::vector<RefPtr<Component>>& components = outermost ? _walkBuffer : nested;
    components.clear();
    components.reserve(_components.size());
    for (auto& [name, component] : _components) components.push_back(component);
    _walking = true;
    // A component added during the walk is not reached, and one removed during it stays alive in
    // the snapshot and is still called.
    for (const RefPtr<Component>& component : components) f(component.get());
    // A nested walk leaves _walking set, since the outer walk is still running, and frees its
    // local snapshot on return.
    if (!outermost) return;
    _walking = false;
    // The references go now: a component released here may release the last hold on its owner.
    components.clear();
}

Component* ComponentContainer::get(const std::string& name) const {
    auto it = _components.find(name);
    return it == _components.end() ? nullptr : it->second.get();
}

bool ComponentContainer::add(Component* component) {
    if (!component) return false;
    if (_components.count(component->getName())) return false;
    _components.emplace(component->getName(), RefPtr<Component>(component));
    // The owner is set before onAdd so the hook can reach it.
    component->setOwner(_owner);
    component->onAdd();
    return true;
}

bool ComponentContainer::remove(const std::string& name) {
    auto it = _components.find(name);
    if (it == _components.end()) return false;
    // Moving the reference out before erasing keeps the component alive through onRemove and
    // setOwner; it is released on return.
    const RefPtr<Component> component = std::move(it->second);
    _components.erase(it);
    component->onRemove();
    component->setOwner(nullptr);
    return true;
}

bool ComponentContainer::remove(Component* component) { return component ? remove(component->getName()) : false; }

void ComponentContainer::removeAll() {
    if (_components.empty()) return;
    std::unordered_map<std::string, RefPtr<Component>> removing;
    // Swapping first means hooks that look up or add components see an empty map rather than the
    // one being walked.
    removing.swap(_components);
    for (auto& [name, component] : removing) {
        component->onRemove();
        component->setOwner(nullptr);
        component = nullptr;
    }
    _owner->unscheduleUpdate();
}

void ComponentContainer::visit(float delta) {
    if (_components.empty()) return;
    // Let go last: releasing the owner may destroy it, and this container with it.
    const RefPtr<Node> owner(_owner);
    forEachComponent([delta](Component* c) { c->update(delta); });
}

void ComponentContainer::onEnter() {
    forEachComponent([](Component* c) { c->onEnter(); });
}

void ComponentContainer::onExit() {
    forEachComponent([](Component* c) { c->onExit(); });
}

}  // namespace dk
