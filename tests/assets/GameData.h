#pragma once
// The generated game data in res/ read through the game's own loaders (the item catalogue, its field
// layouts and the shape cache), and a Box2D world built from a layout's records with XJUtilities'
// shape and sensor builders, in the order the match builds its world. The match controller's own
// world build takes the builder's place once it exists.
#include "game/match/model/XJGameItemCatalog.h"
#include "game/match/support/XJUtilities.h"
#include "game/match/world/XJShapeCache.h"
#include "tests/game/match/MatchTestResources.h"

#include <box2d/box2d.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace gamedata {

constexpr float kVisibleWidth = 1500.0f;
constexpr float kVisibleHeight = 750.0f;
constexpr int kPtm = 113;
constexpr float kTimeStep = 0.02f;

using Point = dk::Vec2;
using Field = std::shared_ptr<XJGameItemField>;

inline std::filesystem::path resDir() { return matchtest::resDir(); }

inline std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return {};
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// --- catalogue and layouts ------------------------------------------------------------------

inline const XJGameItemCatalog::Fields& fields() {
    matchtest::ScopedSearchPaths paths({matchtest::resDir()});
    return XJGameItemCatalog::getFields();
}

inline const XJGameItemCatalog::Fields& challenges() {
    matchtest::ScopedSearchPaths paths({matchtest::resDir()});
    return XJGameItemCatalog::getChallenges();
}

inline std::vector<Field> allItems() {
    std::vector<Field> all = fields();
    const auto& ch = challenges();
    all.insert(all.end(), ch.begin(), ch.end());
    return all;
}

inline Field findItem(const std::string& key) {
    for (const auto& f : allItems())
        if (f->key == key) return f;
    return nullptr;
}

// The defined strength of a layout file's force: the loader scales the "storm" by a random factor.
inline float definedForceX(const std::string& fileName, const std::string& key) {
    rapidjson::Document d;
    const std::string text = readFile(resDir() / "fields" / fileName);
    d.Parse(text.c_str(), text.size());
    if (d.HasParseError() || !d.IsObject() || !d.HasMember("forces") || !d["forces"].IsArray()) return 0;
    for (const auto& f : d["forces"].GetArray()) {
        if (f.IsObject() && f.HasMember("key") && f["key"].IsString() && key == f["key"].GetString() &&
            f.HasMember("fx") && f["fx"].IsNumber())
            return f["fx"].GetFloat();
    }
    return 0;
}

// A copy of the item with its layout's world lists as the catalogue loads them; nullopt when the
// loader refuses the layout. The storm blows at `wind` times its defined strength, so every run
// sees the same wind.
inline std::optional<XJGameItemField> loadLayout(const XJGameItemField& item, float wind = 1.0f) {
    matchtest::ScopedSearchPaths paths({matchtest::resDir()});
    XJGameItemField copy = item;
    if (!XJGameItemCatalog::loadFieldLayout(item.field.fileName, copy)) return std::nullopt;
    for (auto& f : copy.forces) {
        if (f.key == "storm") f.forceX = definedForceX(item.field.fileName, f.key) * wind;
    }
    return copy;
}

inline XJGameItemField layoutOf(const XJGameItemField& item, float wind = 1.0f) {
    auto l = loadLayout(item, wind);
    return l ? *l : XJGameItemField{};
}

inline const XJStaticBodyModel* staticBody(const XJGameItemField& l, const std::string& key) {
    for (const auto& s : l.staticBodies)
        if (s.key == key) return &s;
    return nullptr;
}

inline int countKey(const XJGameItemField& l, const std::string& key) {
    int n = 0;
    for (const auto& e : l.edges) n += e.key == key;
    for (const auto& s : l.sensors) n += s.key == key;
    for (const auto& s : l.staticBodies) n += s.key == key;
    for (const auto& f : l.forces) n += f.key == key;
    return n;
}

// A throwing area as the loader gives it: top-left and bottom-right.
inline Point areaTopLeft(const std::vector<Point>& a) { return a.at(0); }
inline Point areaBottomRight(const std::vector<Point>& a) { return a.at(1); }

// --- physics shapes -------------------------------------------------------------------------

// The shape file as the start-up list loads it: authored at twice the point size.
inline bool loadShapes() {
    matchtest::ScopedSearchPaths paths({matchtest::resDir()});
    return XJShapeCache::getInstance()->addShapesWithFile("shapes/shapes.plist", 2.0f);
}

// --- world building -------------------------------------------------------------------------

enum Kind { KEdge = 2, KBall = 3, KSensor = 4, KForce = 5, KStatic = 6, KObstacle = 7 };

struct Tag {
    int kind = 0;
    std::string name;
    int index = -1;
};

// The contact rules that decide a basket, and the force areas' body lists.
class Listener : public b2ContactListener {
public:
    std::vector<std::string> passed;
    bool scored = false;
    int baskets = 0;
    std::map<int, std::vector<b2Body*>> inside;  // force index -> bodies

    void BeginContact(b2Contact* c) override { handle(c, true); }
    void EndContact(b2Contact* c) override { handle(c, false); }

private:
    static Tag* tag(b2Fixture* f) { return reinterpret_cast<Tag*>(f->GetUserData().pointer); }

    void handle(b2Contact* c, bool begin) {
        Tag* a = tag(c->GetFixtureA());
        Tag* b = tag(c->GetFixtureB());
        if (!a || !b) return;
        b2Fixture* ballFixture = c->GetFixtureA();
        if (b->kind == KBall) {
            std::swap(a, b);
            ballFixture = c->GetFixtureB();
        }
        if (a->kind != KBall) return;
        if (b->kind == KForce) {
            auto& list = inside[b->index];
            if (begin) {
                list.push_back(ballFixture->GetBody());
            } else {
                std::erase(list, ballFixture->GetBody());
            }
            return;
        }
        if (!begin || b->kind != KSensor) return;
        if (b->name == "SBasketS01" || b->name == "SBasketS02") {
            passed.push_back(b->name);
        } else if (b->name == "SForbidden" && passed.empty() && !scored) {
            passed.push_back(b->name);
        }
        if (passed.size() >= 2 && passed[0] == "SBasketS01" && passed[1] == "SBasketS02") {
            scored = true;
            ++baskets;
            passed.clear();
        }
    }
};

struct World {
    std::unique_ptr<b2World> world;
    std::unique_ptr<Listener> listener = std::make_unique<Listener>();
    std::vector<std::unique_ptr<Tag>> tags;
    std::vector<XJForceModel> forces;
    b2Body* ball = nullptr;
    std::vector<std::string> errors;

    Tag* newTag(int kind, const std::string& name, int index = -1) {
        tags.push_back(std::make_unique<Tag>(Tag{kind, name, index}));
        return tags.back().get();
    }

    // Apply every force area to the dynamic bodies inside it, then one fixed step.
    void frame() {
        for (auto& [i, list] : listener->inside) {
            for (b2Body* b : list) {
                if (b->GetType() != b2_dynamicBody) continue;
                b2Vec2 f(forces[i].forceX * b->GetMass(), forces[i].forceY * b->GetMass());
                b->ApplyForceToCenter(f, true);
            }
        }
        world->Step(kTimeStep, 10, 10);
    }

    // Puts a basketball (the local player's filter) at a layout point and throws it.
    void throwBall(Point release, b2Vec2 velocity) {
        if (!ball) {
            b2BodyDef bd;
            bd.type = b2_dynamicBody;
            bd.userData.pointer = reinterpret_cast<uintptr_t>(newTag(KBall, "ball"));
            ball = world->CreateBody(&bd);
            b2CircleShape c;
            c.m_radius = 19.0f / kPtm;
            b2FixtureDef fd;
            fd.shape = &c;
            fd.density = 1.3f;
            fd.restitution = 0.5f;
            fd.friction = 0.66f;
            fd.filter.categoryBits = 2;
            fd.filter.maskBits = 122;
            fd.userData.pointer = bd.userData.pointer;
            ball->CreateFixture(&fd);
        }
        ball->SetTransform(b2Vec2(release.x / float(kPtm), release.y / float(kPtm)), 0);
        ball->SetLinearVelocity(velocity);
        ball->SetAngularVelocity(2.5f * b2_pi);
    }
};

inline b2Body* staticBodyAt(b2World& w, b2Vec2 at, Tag* tag, b2BodyType type = b2_staticBody, float angle = 0) {
    b2BodyDef bd;
    bd.type = type;
    bd.position = at;
    bd.angle = angle;
    bd.userData.pointer = reinterpret_cast<uintptr_t>(tag);
    return w.CreateBody(&bd);
}

inline void addFixture(b2Body* body, const b2Shape& shape, Tag* tag, float friction, float restitution, float density,
                       bool sensor, uint16_t category, uint16_t mask) {
    b2FixtureDef fd;
    fd.shape = &shape;
    fd.friction = friction;
    fd.restitution = restitution;
    fd.density = density;
    fd.isSensor = sensor;
    fd.filter.categoryBits = category;
    fd.filter.maskBits = mask;
    fd.userData.pointer = reinterpret_cast<uintptr_t>(tag);
    body->CreateFixture(&fd);
}

// Builds the static world of a layout the way the match builds it, in the same order: edges,
// static bodies, sensors, forces, obstacles (the layout's, then `extra`). Anything that cannot be
// built lands in `errors`.
inline std::unique_ptr<World> buildWorld(const XJGameItemField& l, float gravity,
                                         const std::vector<XJObstacleModel>& extra = {}) {
    auto w = std::make_unique<World>();
    w->world = std::make_unique<b2World>(b2Vec2(0, gravity));
    w->world->SetContinuousPhysics(true);
    w->world->SetContactListener(w->listener.get());
    const float ptm = float(kPtm);
    auto m = [&](Point p) { return b2Vec2(p.x / ptm, p.y / ptm); };

    for (const auto& e : l.edges) {
        for (size_t i = 1; i < e.points.size(); ++i) {
            Point a = e.points[i - 1], b = e.points[i];
            // The ground runs to the right edge of the visible area.
            if (e.key == "EGround") b = {kVisibleWidth + e.points[i].x, e.points[i].y};
            Tag* t = w->newTag(KEdge, e.key);
            b2Body* body = staticBodyAt(*w->world, b2Vec2(0, 0), t);
            b2EdgeShape s;
            s.SetTwoSided(m(a), m(b));
            addFixture(body, s, t, e.friction, e.restitution, 1.0f, false, 50, 6);
        }
    }
    for (const auto& s : l.staticBodies) {
        Tag* t = w->newTag(KStatic, s.key);
        b2Body* body = staticBodyAt(*w->world, m({s.x, s.y}), t);
        b2CircleShape c;
        c.m_radius = s.shape.radius / ptm;
        addFixture(body, c, t, s.friction, s.restitution, 0, false, 50, 0xFFFF);
    }
    for (const auto& s : l.sensors) {
        for (size_t i = 1; i < s.points.size(); ++i) {
            Tag* t = w->newTag(KSensor, s.key);
            if (!XJUtilities::createSensorBody(s.points[i - 1], s.points[i], reinterpret_cast<uintptr_t>(t),
                                               w->world.get(), ptm))
                w->errors.push_back("sensor " + s.key + " refused");
        }
    }
    for (size_t i = 0; i < l.forces.size(); ++i) {
        const auto& f = l.forces[i];
        w->forces.push_back(f);
        auto shape = XJUtilities::createShape(f.shape, ptm, 1.0f);
        if (!shape) {
            w->errors.push_back("force " + f.key + " has no usable shape");
            continue;
        }
        Tag* t = w->newTag(KForce, f.key, int(i));
        b2Body* body = staticBodyAt(*w->world, m({f.x, f.y}), t);
        addFixture(body, *shape, t, 0.2f, 0, 0, true, 100, 0xFFFF);
    }
    std::vector<XJObstacleModel> obstacles = l.obstacles;
    obstacles.insert(obstacles.end(), extra.begin(), extra.end());
    for (const auto& o : obstacles) {
        auto shape = XJUtilities::createShape(o.shape, ptm, o.scale);
        if (!shape) {
            w->errors.push_back("obstacle " + o.key + " has no usable shape");
            continue;
        }
        Tag* t = w->newTag(KObstacle, o.key);
        b2Body* body = staticBodyAt(*w->world, m({o.x, o.y}), t, b2_kinematicBody, o.rotation);
        addFixture(body, *shape, t, o.friction, o.restitution, 0, false, 22, 6);
        body->SetAngularVelocity(o.angularVelocity);
        if (!o.isMoving && o.duration != 0) body->SetLinearVelocity(b2Vec2(kVisibleWidth / ptm / o.duration, 0));
    }
    return w;
}

// The launch velocity of the throw whose parabola from the release point peaks at the apex.
inline b2Vec2 throwVelocity(Point release, Point apex, float gravity) {
    const dk::Vec2 v = XJUtilities::apexThrowVelocity(dk::Vec2(apex.x - release.x, apex.y - release.y), kPtm, gravity);
    return b2Vec2(v.x, v.y);
}

}  // namespace gamedata
