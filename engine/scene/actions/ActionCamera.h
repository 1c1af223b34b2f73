#pragma once
// Turns its target as if seen by a camera at `eye` looking at `center`, through the node's
// additional transform about its anchor point. The transform stays on the node when the action ends.
#include "engine/core/math/Vec3.h"
#include "engine/scene/actions/ActionInterval.h"

namespace dk {

class ActionCamera : public ActionInterval {
public:
    // Fresh camera vectors and duration 0: nothing of this action is copied.
    ActionCamera* clone() const override;
    // This action played backwards.
    ActionInterval* reverse() const override;

    // Applies eye, center and up to the target.
    void updateTransform();

protected:
    ActionCamera();

    Vec3 _center;
    Vec3 _eye;
    Vec3 _up;
};

}  // namespace dk
