/*
 * Fills the ordering fields that every command shares: the global order always, and the 3D flag
 * and the view depth according to the draw flags.
 */
#include "engine/renderer/commands/RenderCommand.h"

#include "engine/renderer/RenderCamera.h"

namespace dk {

void RenderCommand::init(float globalZOrder, const Mat4& modelViewTransform, std::uint32_t flags) {
    _globalOrder = globalZOrder;
    if (flags & DRAW_AS_3D) {
        if (const RenderCamera* camera = RenderCamera::getVisiting())
            _depth = camera->getDepthInView(modelViewTransform);
        _is3D = true;
    } else {
        _is3D = false;
        _depth = 0.0f;
    }
}

}  // namespace dk
