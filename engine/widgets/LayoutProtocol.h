#pragma once

#include "engine/core/base/Vector.h"
#include "engine/core/math/Size.h"

namespace dk {
class Node;
}

namespace dk::ui {

class LayoutManager;

// The container side of a layout pass: what a layout manager reads from the layout it arranges.
// A widget that implements it is a layout container.
class LayoutProtocol {
public:
    virtual ~LayoutProtocol() = default;

    // The manager for the container's current arrangement (autoreleased), or null when its children
    // keep their own positions.
    virtual LayoutManager* createLayoutManager() = 0;
    virtual Size getLayoutContentSize() const = 0;
    virtual const Vector<Node*>& getLayoutElements() const = 0;
    virtual void doLayout() = 0;
};

}  // namespace dk::ui
