#pragma once
// The physics body shapes shipped in "shapes/shapes.plist" (format 1), read once at start-up and
// then only looked up by name.
#include <string>
#include <vector>

#include "engine/core/base/Map.h"
#include "engine/core/base/Ref.h"
#include "engine/core/base/RefPtr.h"
#include "engine/core/math/Vec2.h"

class XJShapeCache {
public:
    class Polygon : public dk::Ref {
    public:
        std::vector<dk::Vec2> vertices;  // divided by the load scale
        int vertexCount = 0;
    };

    class FixtureData : public dk::Ref {
    public:
        enum Kind { polygon = 0, circle = 1 };

        int kind = polygon;
        float density = 0.0f;
        float restitution = 0.0f;
        float friction = 0.0f;
        int tag = 0;
        int group = 0;
        int categoryMask = 0;
        int collisionMask = 0;
        int contactTestMask = 0;
        dk::Vec2 circlePosition;  // divided by the load scale
        float circleRadius = 0.0f;  // divided by the load scale
        std::vector<dk::RefPtr<Polygon>> polygons;
    };

    class BodyDef : public dk::Ref {
    public:
        dk::Vec2 anchorPoint;  // as written, not scaled
        std::vector<dk::RefPtr<FixtureData>> fixtures;
        bool isDynamic = false;
        bool affectedByGravity = false;
        bool allowsRotation = false;
        float linearDamping = 0.0f;
        float angularDamping = 0.0f;
        float velocityLimit = 0.0f;
        float angularVelocityLimit = 0.0f;
    };

    static XJShapeCache* getInstance();

    // Adds every body of the file. The file is taken whole or not at all: a missing file, a format
    // other than 1, a missing key, an unknown "fixture_type", a number that is not finite, a circle
    // without a positive radius or a polygon Box2D would refuse (not 3 to 8 points, not convex)
    // answers false, logs why and adds nothing. A body of a name already cached replaces it.
    bool addShapesWithFile(const std::string& plist, float scale);

    // The body under `name`, else under `name` cut before its last "."; null when neither exists.
    // The cache keeps the body alive.
    BodyDef* findBody(const std::string& name) const;

    // Forgets every body (tests and reloads).
    void removeAllShapes();

private:
    dk::Map<std::string, BodyDef*> bodies_;
};
