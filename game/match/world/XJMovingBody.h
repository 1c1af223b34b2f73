#pragma once
// One physics body of the basket that the moving-hoop controller places every frame.
#include <string>

#include "engine/core/math/Vec2.h"

class b2Body;

struct XJMovingBody {
    // How the body's position relates to the basket: 0 (and 2) a body built at the world origin
    // whose shape carries the coordinates (edges, sensors); 1 the basket's static body; 3 a net node.
    enum Anchoring { atOrigin = 0, basketBody = 1, atOriginToo = 2, netNode = 3 };

    std::string name;
    int anchoring = atOrigin;
    b2Body* body = nullptr;  // the world's
    dk::Vec2 offset;  // metres
};
