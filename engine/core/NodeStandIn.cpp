// STAND-IN, to be deleted with NodeStandIn.h when the real node and director land.
#include "engine/core/NodeStandIn.h"

#include <algorithm>
#include <new>

namespace dk {

namespace {
// Process-wide and set only through setRunningSceneStandIn; the pointer is borrowed, never
// retained here.
Node* s_runningScene = nullptr;
}

// Returns an autoreleased node, or null when allocation fails.
Node* Node::create() {
    auto* node = new (std::nothrow) Node();
    if (node != nullptr) {
        node->autorelease();
    }
    return node;
}

// The child must be non-null, since it is dereferenced first; the dirty flag makes the next
// sortChildren re-sort.
void Node::addChild(Node* child, int localZOrder) {
    child->_localZOrder = localZOrder;
    _children.pushBack(child);
    _reorderChildDirty = true;
}

void Node::sortChildren() {
    if (_reorderChildDirty) {
        // Stable sort keeps equal z in order of arrival: children A (z 1), B (z 0), C (z 1) end as
        // B, A, C.
        std::stable_sort(_children.begin(), _children.end(),
                         [](Node* a, Node* b) { return a->_localZOrder < b->_localZOrder; });
        _reorderChildDirty = false;
    }
}

// Children are entered before this node is marked running.
void Node::onEnter() {
    for (Node* child : _children) {
        child->onEnter();
    }
    _running = true;
}

Node* getRunningSceneStandIn() {
    return s_runningScene;
}

void setRunningSceneStandIn(Node* scene) {
    s_runningScene = scene;
}

}  // namespace dk
