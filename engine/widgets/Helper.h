#pragma once

namespace dk {
class Node;
}

namespace dk::ui {

// Layout work on whole subtrees of nodes.
class Helper {
public:
    // Refreshes the layout component of every child of the node that has one, in child order;
    // each refresh goes on to its owner's children, so the whole subtree follows.
    static void doLayout(Node* node);
};

}  // namespace dk::ui
