#pragma once
// Root of a tree the director runs. Placeholder: the scene draws its whole tree once; cameras,
// their order and the projection listener arrive with the full class.

#include "engine/core/math/Mat4.h"
#include "engine/scene/Node.h"

namespace dk {

class Renderer;

class Scene : public Node {
public:
    static Scene* create();

    // Visits the tree with the eye transform, then lets the renderer run what was queued.
    virtual void render(Renderer* renderer, const Mat4& eyeTransform, const Mat4* eyeProjection);
};

}  // namespace dk
