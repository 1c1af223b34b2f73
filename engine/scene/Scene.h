#pragma once
// Least stand-in for a scene: a node that marks the root of a running tree.
#include "engine/scene/Node.h"

namespace dk {

class Scene : public Node {
public:
    static Scene* create();
};

}  // namespace dk
