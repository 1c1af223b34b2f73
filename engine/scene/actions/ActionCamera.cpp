/*
 * Builds a look-at matrix from the eye, center and up vectors and sets it as the target's
 * additional transform. Translations to and from the anchor frame the matrix, so the turn happens
 * about the anchor point rather than the node's origin.
 */
#include "engine/scene/actions/ActionCamera.h"

#include <cfloat>
#include <new>

#include "engine/core/math/Mat4.h"
#include "engine/scene/Node.h"
#include "engine/scene/actions/ReverseTime.h"

namespace dk {

// The eye starts FLT_EPSILON along z rather than at the center, so the default eye and center
// never coincide in the look-at.
ActionCamera::ActionCamera() : _center(0.0f, 0.0f, 0.0f), _eye(0.0f, 0.0f, FLT_EPSILON), _up(0.0f, 1.0f, 0.0f) {}

ActionCamera* ActionCamera::clone() const {
    auto* action = new (std::nothrow) ActionCamera();
    if (action) action->autorelease();
    return action;
}

ActionInterval* ActionCamera::reverse() const { return ReverseTime::create(this); }

void ActionCamera::updateTransform() {
    if (!_target) return;
    Mat4 lookAt;
    Mat4::createLookAt(_eye, _center, _up, &lookAt);
    const Vec2 anchor = _target->getAnchorPointInPoints();
    const bool shifted = anchor != Vec2(0.0f, 0.0f);
    Mat4 transform = Mat4::IDENTITY;
    Mat4 translation;
    if (shifted) {
        Mat4::createTranslation(anchor.x, anchor.y, 0.0f, &translation);
        transform.multiply(translation);
    }
    transform.multiply(lookAt);
    if (shifted) {
        Mat4::createTranslation(-anchor.x, -anchor.y, 0.0f, &translation);
        transform.multiply(translation);
    }
    _target->setAdditionalTransform(transform);
}

}  // namespace dk
