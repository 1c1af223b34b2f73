#pragma once

#include <string>

#include "engine/core/base/Ref.h"

namespace dk {

class Node;

// A named piece of behaviour attached to a node: told when it is added or removed, when its owner
// enters or leaves the stage, and updated every frame while the owner's per-frame update runs.
class Component : public Ref {
public:
    static Component* create();

    ~Component() override = default;

    virtual bool init() { return true; }
    // Stored only; the container does not consult it.
    virtual void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }
    virtual void setName(const std::string& name) { _name = name; }
    const std::string& getName() const { return _name; }
    // Not retained.
    virtual void setOwner(Node* owner) { _owner = owner; }
    // Not retained (the owner retains its components); null while detached.
    Node* getOwner() const { return _owner; }

    // delta in seconds.
    virtual void update(float delta) { (void)delta; }
    virtual void onEnter() {}
    virtual void onExit() {}
    virtual void onAdd() {}
    virtual void onRemove() {}

protected:
    Component() = default;

    Node* _owner = nullptr;
    std::string _name;
    bool _enabled = true;
};

}  // namespace dk
