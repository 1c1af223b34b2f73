#pragma once
// One sprite of the visible basket under its name, as the moving-hoop controller moves it.
#include <string>

#include "engine/core/math/Vec2.h"

namespace dk {
class Node;
}

struct XJBasketPart {
    std::string name;
    dk::Node* node = nullptr;  // not retained: the layer or structure that shows it owns it
    // Motion node position minus the part's position when the motion was set up.
    dk::Vec2 offset;
    bool isWheel = false;
    bool isShadow = false;
};
