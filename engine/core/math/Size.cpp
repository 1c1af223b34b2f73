/*
 * Compares sizes with an absolute bound, so large dimensions must match almost exactly.
 */
#include "engine/core/math/Size.h"

#include <cmath>

#include "engine/core/math/MathBase.h"

namespace dk {

bool Size::equals(const Size& other) const {
    return std::fabs(width - other.width) < MATH_EPSILON && std::fabs(height - other.height) < MATH_EPSILON;
}

}  // namespace dk
