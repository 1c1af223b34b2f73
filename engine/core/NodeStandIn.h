#pragma once
// STAND-IN, to be deleted: the least scene-graph node and running-scene accessor the event
// dispatcher's ranking needs, until the real dk::Node and the director's running scene exist. It
// holds only children, local and global z, sortChildren, isRunning and the running scene; the real
// classes replace this file (EventDispatcher.cpp then asks the director for the running scene).

#include "engine/core/Ref.h"
#include "engine/core/Vector.h"

namespace dk {

class Node : public Ref {
public:
    static Node* create();

    // Appends the child (retained) with the given local z; the order is fixed by sortChildren.
    void addChild(Node* child, int localZOrder);
    const Vector<Node*>& getChildren() const { return _children; }

    int getLocalZOrder() const { return _localZOrder; }
    float getGlobalZOrder() const { return _globalZOrder; }
    void setGlobalZOrder(float globalZOrder) { _globalZOrder = globalZOrder; }

    // Orders the children by local z, equal z in order of arrival, when a child was added since.
    void sortChildren();

    bool isRunning() const { return _running; }
    // Marks this node and everything below it running.
    void onEnter();

private:
    Node() = default;

    Vector<Node*> _children;
    int _localZOrder = 0;
    float _globalZOrder = 0.0f;
    bool _reorderChildDirty = false;
    bool _running = false;
};

// The director's running scene (null when none).
Node* getRunningSceneStandIn();
void setRunningSceneStandIn(Node* scene);

}  // namespace dk
