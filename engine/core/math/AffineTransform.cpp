/*
 * Combines, inverts and applies 2D affine transforms kept as six floats, and takes one out of a
 * Mat4. A rectangle is mapped by transforming all four corners and boxing them, so a rotation
 * enlarges the result.
 */
#include "engine/core/math/AffineTransform.h"

#include <algorithm>

#include "engine/core/math/Mat4.h"

namespace dk {

AffineTransform affineTransformConcat(const AffineTransform& t1, const AffineTransform& t2) {
    AffineTransform r;
    // Example: t1 moves by tx=5 and t2 scales by a=2, giving r.tx = 5*2 + 0 + 0 = 10, so the move
    // is scaled too.
    r.a = t1.a * t2.a + t1.b * t2.c;
    r.b = t1.a * t2.b + t1.b * t2.d;
    r.c = t1.c * t2.a + t1.d * t2.c;
    r.d = t1.c * t2.b + t1.d * t2.d;
    r.tx = t1.tx * t2.a + t1.ty * t2.c + t2.tx;
    r.ty = t1.tx * t2.b + t1.ty * t2.d + t2.ty;
    return r;
}

AffineTransform affineTransformInvert(const AffineTransform& t) {
    // Example: a=d=2 gives k=0.25, so r.a and r.d become 0.5.
    const float k = 1.0f / (t.a * t.d - t.b * t.c);
    AffineTransform r;
    r.a = k * t.d;
    r.b = -k * t.b;
    r.c = -k * t.c;
    r.d = k * t.a;
    r.tx = k * (t.c * t.ty - t.d * t.tx);
    r.ty = k * (t.b * t.tx - t.a * t.ty);
    return r;
}

namespace {
// Corners are computed in double precision, then rounded once.
Vec2 applyToPoint(double x, double y, const AffineTransform& t) {
    return {static_cast<float>(double(t.a) * x + double(t.c) * y + double(t.tx)),
            static_cast<float>(double(t.b) * x + double(t.d) * y + double(t.ty))};
}
}  // namespace

Rect rectApplyAffineTransform(const Rect& rect, const AffineTransform& t) {
    const double minX = rect.getMinX(), maxX = rect.getMaxX();
    const double minY = rect.getMinY(), maxY = rect.getMaxY();
    const Vec2 p[4] = {applyToPoint(minX, minY, t), applyToPoint(maxX, minY, t), applyToPoint(minX, maxY, t),
                       applyToPoint(maxX, maxY, t)};
    // Seeded from the first corner rather than from zero, so a box away from the origin is not
    // stretched to include it.
    float lx = p[0].x, hx = p[0].x, ly = p[0].y, hy = p[0].y;
    for (const Vec2& v : p) {
        lx = std::min(lx, v.x);
        hx = std::max(hx, v.x);
        ly = std::min(ly, v.y);
        hy = std::max(hy, v.y);
    }
    // Example: a 10x10 rect at the origin rotated 45 degrees gives corners with x from about -7.07
    // to 7.07, so the box is about 14.14 wide.
    return Rect(lx, ly, hx - lx, hy - ly);
}

AffineTransform mat4ToAffineTransform(const Mat4& m) {
    AffineTransform r;
    // m[0], m[1], m[4] and m[5] are the upper-left 2x2; m[12] and m[13] are the x and y
    // translation. All z terms are dropped.
    r.a = m.m[0];
    r.b = m.m[1];
    r.c = m.m[4];
    r.d = m.m[5];
    r.tx = m.m[12];
    r.ty = m.m[13];
    return r;
}

}  // namespace dk
