#pragma once
#include <box2d/b2_math.h>

#include <string>

// The one gate every polygon passes before it reaches b2PolygonShape::Set. Box2D's own checks are
// asserts that abort the process (fewer than 3 or more than 8 points, points closer than the weld
// distance, collinear or zero-area hulls), so shape data from files or peers is checked here first
// and refused with a readable reason instead.
class XJShapeCheck {
public:
    // Vertices in metres, as they will be handed to Box2D. True when the polygon is a strictly
    // convex, simple polygon of 3 to b2_maxPolygonVertices finite points (either winding), no two
    // points closer than b2_linearSlop and no vertex (nearly) on the line of a neighbouring edge.
    // On false, `why` (when given) says what is wrong.
    static bool checkPolygon(const b2Vec2* vertices, int count, std::string* why = nullptr);

    // A circle radius in metres that Box2D accepts and that makes a usable body: finite and above
    // b2_linearSlop.
    static bool checkCircle(float radius, std::string* why = nullptr);
};
