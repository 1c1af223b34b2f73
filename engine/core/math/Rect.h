/*
 * An axis-aligned rectangle held as an origin corner plus a size. The max edges come from adding
 * the size to the origin, so the origin is the lower edge only while width and height are not
 * negative.
 */
#pragma once

#include "engine/core/math/Size.h"
#include "engine/core/math/Vec2.h"

namespace dk {

class Rect {
public:
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(const Vec2& o, const Size& s) : origin(o), size(s) {}

    void setRect(float x, float y, float w, float h) {
        origin = {x, y};
        size = {w, h};
    }
    float getMinX() const { return origin.x; }
    float getMaxX() const { return origin.x + size.width; }
    float getMinY() const { return origin.y; }
    float getMaxY() const { return origin.y + size.height; }
    // Tolerant: each coordinate may differ by less than MATH_EPSILON, through Vec2::equals and
    // Size::equals.
    bool equals(const Rect& other) const { return origin.equals(other.origin) && size.equals(other.size); }
    // All four edges count as inside.
    bool containsPoint(const Vec2& p) const;

    static const Rect ZERO;
};

// The inline constexpr definition in the header keeps ZERO usable in constant expressions.
inline constexpr Rect Rect::ZERO{0.0f, 0.0f, 0.0f, 0.0f};

}  // namespace dk
