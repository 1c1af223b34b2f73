#pragma once
// The camera a scene is being drawn through, as the renderer sees it: the renderer sorts 3D commands
// by depth in its view and culls against the screen only through the running scene's default camera.
// The scene's camera sets itself here while it is the visiting one, so the renderer needs no scene.

#include "engine/core/math/Mat4.h"
#include "engine/core/math/Rect.h"
#include "engine/core/math/Size.h"
#include "engine/core/math/Vec2.h"
#include "engine/core/math/Vec3.h"

namespace dk {

class RenderCamera {
public:
    // The camera being visited, or null outside a camera's visit.
    static const RenderCamera* getVisiting();
    static void setVisiting(const RenderCamera* camera);

    // Depth of the transform's origin in the camera's view (larger is farther).
    virtual float getDepthInView(const Mat4& transform) const = 0;
    // What culling measures against during the visit, as it stood at the visit's first cull: the
    // camera's view-projection, the window's size and the visible rectangle, in points. It does not
    // change while the camera's commands are made, and each culled node would otherwise recompute it.
    struct CullView {
        Mat4 viewProjection;
        Size winSize;
        Rect visible;
    };
    virtual const CullView& getCullView() const = 0;
    // True for the default camera of the scene the director runs.
    virtual bool isRunningSceneCamera() const = 0;

protected:
    // Never deleted through this interface; a trivial destructor lets the scene keep one as a static.
    ~RenderCamera() = default;
};

}  // namespace dk
