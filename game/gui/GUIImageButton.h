#pragma once
// A button made of two nodes: the normal one, and a pressed one (optional) shown while a press is
// inside the button. A press that begins and ends inside runs the callback.
#include <functional>

#include "engine/scene/Node.h"

class GUIImageButton : public dk::Node {
public:
    // Null for a null normal node.
    static GUIImageButton* create(dk::Node* normal, dk::Node* pressed);

    // Scales the button so its height is min(0.1 x the window height, 40 points at 160 dpi).
    void fitIconSize();

    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    dk::Node* getNormalNode() const { return normalNode_; }
    dk::Node* getPressedNode() const { return pressedNode_; }

    // Assigned by the owner.
    std::function<void()> callback;

protected:
    GUIImageButton(dk::Node* normal, dk::Node* pressed);

private:
    void showPressed(bool pressed);

    dk::Node* normalNode_ = nullptr;  // child
    dk::Node* pressedNode_ = nullptr;  // child, or null
    bool enabled_ = true;
};
