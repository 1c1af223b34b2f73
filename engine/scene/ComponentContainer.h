#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/base/RefPtr.h"

namespace dk {

class Component;
class Node;

// The components of one node by name, each retained. Owned by the node, which makes it on its first
// addComponent and removes every component before deleting it.
class ComponentContainer {
public:
    explicit ComponentContainer(Node* owner);
    ~ComponentContainer();
    ComponentContainer(const ComponentContainer&) = delete;
    ComponentContainer& operator=(const ComponentContainer&) = delete;

    // Borrowed (the container retains its components); null when absent.
    Component* get(const std::string& name) const;
    // False, with nothing changed, for a null component or a name already in use.
    bool add(Component* component);
    bool remove(const std::string& name);
    // Removes whatever component is stored under this component's name.
    bool remove(Component* component);
    // Removes every component, then the owner's per-frame update; nothing when already empty.
    void removeAll();
    // Updates every component; the owner is kept alive for the whole walk.
    void visit(float delta);
    void onEnter();
    void onExit();
    bool isEmpty() const { return _components.empty(); }

private:
    // Walks retained copies, so a hook that adds or removes components does not break the walk. The
    // outermost walk reuses one buffer; a walk started from inside another takes its own.
    template <class F>
    void forEachComponent(F&& f);

    std::unordered_map<std::string, RefPtr<Component>> _components;
    Node* _owner;
    std::vector<RefPtr<Component>> _walkBuffer;
    bool _walking = false;
};

}  // namespace dk
