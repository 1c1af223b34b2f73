#include "engine/renderer/RenderCommand.h"

#include "engine/scene/Camera.h"

namespace dk {

void RenderCommand::init(float globalZOrder, const Mat4& modelViewTransform, std::uint32_t flags) {
    _globalOrder = globalZOrder;
    if (flags & FLAGS_RENDER_AS_3D) {
        // The depth comes from the visiting camera; with none it stays as it was.
        if (const Camera* camera = Camera::getVisitingCamera()) _depth = camera->getDepthInView(modelViewTransform);
        _is3D = true;
    } else {
        _is3D = false;
        _depth = 0.0f;
    }
}

}  // namespace dk
