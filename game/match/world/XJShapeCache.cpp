/*
 * Loads physics body definitions from a dictionary file into one shared cache and answers lookups
 * by body name. addShapesWithFile checks the scale and the metadata format, then parses each body
 * with readBody, which parses each fixture with readFixture; any refusal is logged through fail
 * and returns false. Parsed bodies are first collected in a Staged list and only copied into
 * bodies_ once every body has parsed, so a refused file leaves the cache as it was. Fixture
 * lengths are divided by the load scale, while a body's anchor point is kept as written.
 */
#include "game/match/world/XJShapeCache.h"

#include <box2d/b2_math.h>

#include <cmath>
#include <utility>

#include "engine/core/base/Log.h"
#include "engine/core/base/Value.h"
#include "engine/core/files/FileUtils.h"
#include "engine/core/math/GeometryText.h"
#include "game/match/model/XJShapeCheck.h"

namespace {

// Returns the entry under key or null, so callers can test for absence without inserting anything
// into the map.
const dk::Value* find(const dk::ValueMap& map, const char* key) {
    auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

// Holds the records of one file until it has been read whole.
struct Staged {
    std::vector<std::pair<std::string, dk::RefPtr<XJShapeCache::BodyDef>>> bodies;
};

bool finite(float v) { return std::isfinite(v); }

// Logs the file, the body name and the reason, and always returns false so a caller can return its
// result directly.
bool fail(const std::string& file, const std::string& body, const char* why) {
    dk::log("shape file %s refused at body \"%s\": %s", file.c_str(), body.c_str(), why);
    return false;
}

// Fills out from one fixture dictionary, or sets *why and returns false at the first problem. All
// nine required keys are checked before any is read, so the unchecked lookups below cannot be
// null. A polygon fixture may carry several polygons, each checked on its own; a circle carries
// one radius and one position.
bool readFixture(const dk::ValueMap& fx, float scale, XJShapeCache::FixtureData* out, const char** why) {
    static const char* const required[] = {"density",     "restitution",   "friction",       "tag",
                                           "group",       "category_mask", "collision_mask", "contact_test_mask",
                                           "fixture_type"};
    for (const char* key : required) {
        if (!find(fx, key)) {
            *why = "a fixture lacks a required key";
            return false;
        }
    }
    out->density = find(fx, "density")->asFloat();
    out->restitution = find(fx, "restitution")->asFloat();
    out->friction = find(fx, "friction")->asFloat();
    if (!finite(out->density) || !finite(out->restitution) || !finite(out->friction)) {
        *why = "a fixture's density, restitution or friction is not a finite number";
        return false;
    }
    out->tag = find(fx, "tag")->asInt();
    out->group = find(fx, "group")->asInt();
    out->categoryMask = find(fx, "category_mask")->asInt();
    out->collisionMask = find(fx, "collision_mask")->asInt();
    out->contactTestMask = find(fx, "contact_test_mask")->asInt();
    const std::string type = find(fx, "fixture_type")->asString();
    // Only the exact strings POLYGON and CIRCLE are taken; any other value falls through to the
    // unknown-type refusal at the end.
    if (type == "POLYGON") {
        out->kind = XJShapeCache::FixtureData::polygon;
        const auto* polys = find(fx, "polygons");
        if (!polys || polys->getType() != dk::Value::Type::VECTOR) {
            *why = "a polygon fixture lacks \"polygons\"";
            return false;
        }
        for (const auto& poly : polys->asValueVector()) {
            if (poly.getType() != dk::Value::Type::VECTOR) {
                *why = "a polygon is not an array of points";
                return false;
            }
            // Each polygon is appended before its points are read, so on a refusal out already
            // holds a partial polygon; the caller then drops the whole staged file along with it.
            auto* p =
                out->polygons.emplace_back(dk::RefPtr<XJShapeCache::Polygon>::adopt(new XJShapeCache::Polygon())).get();
            for (const auto& point : poly.asValueVector()) {
                const auto v = dk::vec2FromString(point.asString());
                // Points are divided by the load scale: at scale 32, a point reading 64, 32
                // becomes (2, 1).
                p->vertices.emplace_back(v.x / scale, v.y / scale);
            }
            p->vertexCount = static_cast<int>(p->vertices.size());
            // The vertices are copied into b2Vec2 form because the convexity and count check works
            // on Box2D vectors.
            std::vector<b2Vec2> check;
            for (const auto& v : p->vertices) check.emplace_back(v.x, v.y);
            std::string reason;
            if (!XJShapeCheck::checkPolygon(check.data(), p->vertexCount, &reason)) {
                *why = "a polygon is not 3 to 8 points of a convex shape";
                dk::log("shape polygon: %s", reason.c_str());
                return false;
            }
        }
        return true;
    }
    if (type == "CIRCLE") {
        out->kind = XJShapeCache::FixtureData::circle;
        const auto* circle = find(fx, "circle");
        if (!circle || circle->getType() != dk::Value::Type::MAP) {
            *why = "a circle fixture lacks \"circle\"";
            return false;
        }
        const auto* radius = find(circle->asValueMap(), "radius");
        const auto* position = find(circle->asValueMap(), "position");
        if (!radius || !position) {
            *why = "a circle lacks \"radius\" or \"position\"";
            return false;
        }
        // The radius and position are scaled like polygon points, so radius 16 at scale 32 gives
        // 0.5. The finiteness check runs after the division, which cannot hide a bad value because
        // scale is already known to be positive.
        out->circleRadius = radius->asFloat() / scale;
        const auto v = dk::vec2FromString(position->asString());
        out->circlePosition = dk::Vec2(v.x / scale, v.y / scale);
        if (!finite(out->circleRadius) || !(out->circleRadius > 0.0f) || !finite(out->circlePosition.x) ||
            !finite(out->circlePosition.y)) {
            *why = "a circle's radius is not a positive finite number or its position is not finite";
            return false;
        }
        return true;
    }
    *why = "unknown \"fixture_type\"";
    return false;
}

// Fills out from one body dictionary, then reads each fixture in order into a freshly adopted
// FixtureData; the first fixture refused ends the body with that fixture's reason. An empty
// fixtures array is accepted and yields a body with no fixtures.
bool readBody(const dk::ValueMap& b, float scale, XJShapeCache::BodyDef* out, const char** why) {
    static const char* const required[] = {
        "anchorpoint",     "is_dynamic",     "affected_by_gravity",    "allows_rotation", "linear_damping",
        "angular_damping", "velocity_limit", "angular_velocity_limit", "fixtures"};
    for (const char* key : required) {
        if (!find(b, key)) {
            *why = "the body lacks a required key";
            return false;
        }
    }
    // The anchor point is not divided by scale, unlike every fixture length.
    out->anchorPoint = dk::vec2FromString(find(b, "anchorpoint")->asString());
    out->isDynamic = find(b, "is_dynamic")->asBool();
    out->affectedByGravity = find(b, "affected_by_gravity")->asBool();
    out->allowsRotation = find(b, "allows_rotation")->asBool();
    out->linearDamping = find(b, "linear_damping")->asFloat();
    out->angularDamping = find(b, "angular_damping")->asFloat();
    out->velocityLimit = find(b, "velocity_limit")->asFloat();
    out->angularVelocityLimit = find(b, "angular_velocity_limit")->asFloat();
    if (!finite(out->anchorPoint.x) || !finite(out->anchorPoint.y) || !finite(out->linearDamping) ||
        !finite(out->angularDamping) || !finite(out->velocityLimit) || !finite(out->angularVelocityLimit)) {
        *why = "a number of the body is not finite";
        return false;
    }
    const auto* fixtures = find(b, "fixtures");
    // The presence check above guarantees fixtures is not null here, so only its type is left to
    // test.
    if (fixtures->getType() != dk::Value::Type::VECTOR) {
        *why = "\"fixtures\" is not an array";
        return false;
    }
    for (const auto& f : fixtures->asValueVector()) {
        if (f.getType() != dk::Value::Type::MAP) {
            *why = "a fixture is not a dictionary";
            return false;
        }
        auto* fixture =
            out->fixtures.emplace_back(dk::RefPtr<XJShapeCache::FixtureData>::adopt(new XJShapeCache::FixtureData()))
                .get();
        if (!readFixture(f.asValueMap(), scale, fixture, why)) return false;
    }
    return true;
}

}  // namespace

// A function-local static, built on the first call and shared by every caller after it.
XJShapeCache* XJShapeCache::getInstance() {
    static XJShapeCache cache;
    return &cache;
}

bool XJShapeCache::addShapesWithFile(const std::string& plist, float scale) {
    // The negated comparison also refuses a NaN scale, which a plain scale <= 0 test would let
    // through.
    if (!(scale > 0.0f)) return false;
    const dk::ValueMap root = dk::FileUtils::getInstance()->getValueMapFromFile(plist);
    // An empty root covers both a missing file and an empty one; both are refused without a log
    // line.
    if (root.empty()) return false;
    const auto* metadata = find(root, "metadata");
    const dk::Value* format =
        metadata && metadata->getType() == dk::Value::Type::MAP ? find(metadata->asValueMap(), "format") : nullptr;
    // A missing metadata entry, a metadata that is not a dictionary, or a missing format all count
    // as a wrong format.
    if (!format || format->asInt() != 1) {
        dk::log("shape file %s refused: format is not 1", plist.c_str());
        return false;
    }
    const auto* bodies = find(root, "bodies");
    // A file without a bodies dictionary is accepted as holding nothing: it answers true and the
    // cache is untouched.
    if (!bodies || bodies->getType() != dk::Value::Type::MAP) return true;

    Staged staged;
    // Bodies are staged in the map's iteration order; a refusal returns at once, and every body
    // staged so far is dropped with the local list.
    for (const auto& [name, value] : bodies->asValueMap()) {
        if (value.getType() != dk::Value::Type::MAP) return fail(plist, name, "not a dictionary");
        auto* body = staged.bodies.emplace_back(name, dk::RefPtr<BodyDef>::adopt(new BodyDef())).second.get();
        const char* why = "";
        if (!readBody(value.asValueMap(), scale, body, &why)) return fail(plist, name, why);
    }
    // Only reached once every body of the file has parsed, so the cache gains all of the file's
    // bodies or none of them.
    for (auto& [name, body] : staged.bodies) bodies_.insert(name, body);
    return true;
}

// Tries the exact name first, then the name cut before its last dot: "hoop.png" falls back to
// "hoop", and "a.b.c" only to "a.b", never to "a". A name without a dot is simply looked up a
// second time as is.
XJShapeCache::BodyDef* XJShapeCache::findBody(const std::string& name) const {
    if (auto* body = bodies_.at(name)) return body;
    const auto dot = name.rfind('.');
    return bodies_.at(dot == std::string::npos ? name : name.substr(0, dot));
}

void XJShapeCache::removeAllShapes() { bodies_.clear(); }
