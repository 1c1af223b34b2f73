/*
 * Tests a point against the bounds; a negative size contains nothing.
 */
#include "engine/core/math/Rect.h"

namespace dk {

bool Rect::containsPoint(const Vec2& p) const {
    return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
}

}  // namespace dk
