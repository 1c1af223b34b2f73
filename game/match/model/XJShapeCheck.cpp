#include "game/match/model/XJShapeCheck.h"

#include <box2d/b2_settings.h>

#include <cmath>

namespace {

bool fail(std::string* why, const char* text) {
    if (why) *why = text;
    return false;
}

float cross(const b2Vec2& a, const b2Vec2& b) { return a.x * b.y - a.y * b.x; }

}  // namespace

bool XJShapeCheck::checkPolygon(const b2Vec2* v, int count, std::string* why) {
    if (!v || count < 3) return fail(why, "polygon has fewer than 3 points");
    if (count > b2_maxPolygonVertices) return fail(why, "polygon has more than 8 points");
    for (int i = 0; i < count; ++i) {
        if (!std::isfinite(v[i].x) || !std::isfinite(v[i].y)) return fail(why, "polygon point is not a finite number");
    }
    // Box2D welds points closer than half a slop; demanding a whole slop keeps every point distinct.
    for (int i = 0; i < count; ++i) {
        for (int j = i + 1; j < count; ++j) {
            if (b2DistanceSquared(v[i], v[j]) < b2_linearSlop * b2_linearSlop) {
                return fail(why, "polygon has two points closer than the physics weld distance");
            }
        }
    }
    // Twice the signed area gives the winding; Box2D rejects hulls whose area is about zero.
    float area2 = 0.0f;
    for (int i = 0; i < count; ++i) area2 += cross(v[i], v[(i + 1) % count]);
    if (!(std::fabs(area2) > 2.0f * b2_linearSlop * b2_linearSlop)) return fail(why, "polygon has no area");
    const float sign = area2 > 0.0f ? 1.0f : -1.0f;
    // Every other point strictly on the inner side of every edge: convex, simple, no collinear
    // points (which Box2D's hull would silently drop, changing the shape).
    for (int i = 0; i < count; ++i) {
        const b2Vec2& a = v[i];
        const b2Vec2& b = v[(i + 1) % count];
        b2Vec2 edge = b - a;
        float len = edge.Length();
        for (int j = 0; j < count; ++j) {
            if (j == i || j == (i + 1) % count) continue;
            // Distance of point j from the edge's line, positive on the inner side.
            float d = sign * cross(edge, v[j] - a) / len;
            if (!(d > 0.5f * b2_linearSlop)) {
                return fail(why, "polygon is not strictly convex (or its points are out of order)");
            }
        }
    }
    return true;
}

bool XJShapeCheck::checkCircle(float radius, std::string* why) {
    if (!std::isfinite(radius)) return fail(why, "circle radius is not a finite number");
    if (!(radius > b2_linearSlop)) return fail(why, "circle radius is too small");
    return true;
}
