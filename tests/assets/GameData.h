#pragma once
// Test-side readers and a small Box2D world builder for the generated game data in res/.
//
// These stand in for the match core's own loaders while those are being written: the layout
// reader follows the layout-file rules (visible origin (0, 0), visible size 1500 x 750, storm
// factor 1), the world builder follows the body table of the world elements, and the shape reader
// follows the shape-file format. Once the catalogue, the shape cache, XJUtilities::createShape /
// createSensorBody and the controller's build land, the tests should switch to them.
#include "game/match/XJShapeCheck.h"

#include <box2d/box2d.h>
#include <rapidjson/document.h>
#include <tinyxml2.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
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

inline std::filesystem::path resDir() {
    // The build writes res/ into the build folder; the test output folder lies beside it.
    return std::filesystem::path(DK_TEST_OUTPUT_DIR).parent_path() / "res";
}

inline std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return {};
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Point {
    float x = 0, y = 0;
};

struct Shape {
    float cr = 0;
    std::vector<Point> v;
    float bw = 0, bh = 0;
};

struct Edge {
    std::string key;
    std::vector<Point> p;
    float rest = 0, fr = 0;
};

struct Sensor {
    std::string key;
    std::vector<Point> p;
};

struct Force {
    std::string key;
    float x = 0, y = 0, fx = 0, fy = 0;
    Shape shape;
};

struct StaticBody {
    std::string key;
    float x = 0, y = 0, res = 0, fri = 0;
    Shape shape;
};

struct Obstacle {
    std::string key, img, target;
    int kind = 0, role = 0;
    float x = 0, y = 0, rot = 0, fri = 0, res = 0, imp = 0, av = 0;
    bool moving = false;
    float dur = -1, dl = 0;
    Shape shape;
};

struct SpawnArea {
    Point p0, p1;  // top-left, bottom-right
};

struct Layout {
    std::vector<Edge> edges;
    std::vector<Sensor> sensors;
    std::vector<Force> forces;
    std::vector<StaticBody> statics;
    std::vector<Obstacle> obstacles;
    std::vector<SpawnArea> spawns;

    const StaticBody* staticBody(const std::string& key) const {
        for (const auto& s : statics)
            if (s.key == key) return &s;
        return nullptr;
    }
    int count(const std::string& key) const {
        int n = 0;
        for (const auto& e : edges) n += e.key == key;
        for (const auto& s : sensors) n += s.key == key;
        for (const auto& s : statics) n += s.key == key;
        for (const auto& f : forces) n += f.key == key;
        return n;
    }
};

// --- layout reading -------------------------------------------------------------------------

inline const rapidjson::Value& member(const rapidjson::Value& o, const char* k) {
    static const rapidjson::Value null;
    return o.IsObject() && o.HasMember(k) ? o[k] : null;
}

inline float num(const rapidjson::Value& o, const char* k, float fallback = 0) {
    return o.IsObject() && o.HasMember(k) && o[k].IsNumber() ? o[k].GetFloat() : fallback;
}

inline std::vector<Point> pointList(const rapidjson::Value& a) {
    std::vector<Point> out;
    if (!a.IsArray()) return out;
    for (rapidjson::SizeType i = 0; i + 1 < a.Size(); i += 2) {
        out.push_back({a[i].IsNumber() ? a[i].GetFloat() : 0.f, a[i + 1].IsNumber() ? a[i + 1].GetFloat() : 0.f});
    }
    return out;
}

inline Shape readShape(const rapidjson::Value& o) {
    Shape s;
    if (!o.IsObject()) return s;
    if (o.HasMember("cr")) {
        s.cr = num(o, "cr");
    } else if (o.HasMember("v") && o["v"].IsArray()) {
        s.v = pointList(o["v"]);
    } else if (o.HasMember("bw") && o.HasMember("bh")) {
        s.bw = num(o, "bw");
        s.bh = num(o, "bh");
    }
    return s;
}

inline std::string str(const rapidjson::Value& o, const char* k) {
    return o.IsObject() && o.HasMember(k) && o[k].IsString() ? o[k].GetString() : std::string();
}

// Reads a layout file's text; nullopt when it is not a JSON object or is malformed (a body entry
// without "body" or a string "flag", an obstacle without string "img" and "key", a spawn shape of
// fewer than three points).
inline std::optional<Layout> readLayout(const std::string& text) {
    rapidjson::Document d;
    d.Parse(text.c_str(), text.size());
    if (d.HasParseError() || !d.IsObject()) return std::nullopt;
    Layout l;
    if (d.HasMember("edges") && d["edges"].IsArray()) {
        for (const auto& e : d["edges"].GetArray()) {
            l.edges.push_back({str(e, "key"), pointList(member(e, "p")), num(e, "rest"), num(e, "fr")});
        }
    }
    if (d.HasMember("sensors") && d["sensors"].IsArray()) {
        for (const auto& s : d["sensors"].GetArray()) {
            l.sensors.push_back({str(s, "key"), pointList(member(s, "p"))});
        }
    }
    if (d.HasMember("forces") && d["forces"].IsArray()) {
        for (const auto& f : d["forces"].GetArray()) {
            Force force{str(f, "key"), num(f, "x"), num(f, "y"), num(f, "fx"), num(f, "fy"),
                        readShape(member(f, "shape"))};
            l.forces.push_back(force);
        }
    }
    if (d.HasMember("bodies") && d["bodies"].IsArray()) {
        for (const auto& entry : d["bodies"].GetArray()) {
            if (!entry.IsObject() || !entry.HasMember("body") || !entry["body"].IsObject()) return std::nullopt;
            const auto& body = entry["body"];
            if (!body.HasMember("flag") || !body["flag"].IsString()) return std::nullopt;
            const std::string flag = body["flag"].GetString();
            Shape shape = readShape(member(body, "shape"));
            if (flag == "static") {
                StaticBody s{str(body, "key"), num(body, "dx"), num(body, "dy"), num(body, "res"), num(body, "fri"), shape};
                l.statics.push_back(s);
                if (s.key == "SBBasketHoop") {
                    l.spawns.push_back({{s.x + 40, s.y}, {kVisibleWidth - 20, 220}});
                }
                continue;
            }
            if (!entry.HasMember("img") || !entry["img"].IsString() || !entry.HasMember("key") || !entry["key"].IsString()) {
                return std::nullopt;
            }
            Obstacle o;
            o.kind = flag == "wall" ? 3 : flag == "bomb" ? 6 : flag == "spring" ? 4 : flag == "teleport" ? 7 : 0;
            o.img = entry["img"].GetString();
            o.key = entry["key"].GetString();
            if (shape.cr != 0 || !shape.v.empty()) o.shape = shape;
            o.x = num(body, "dx");
            o.y = num(body, "dy");
            o.rot = num(body, "rot");
            o.fri = num(body, "fri");
            o.res = num(body, "res");
            o.imp = num(body, "imp");
            o.av = num(body, "av");
            o.moving = entry.HasMember("imt") && entry["imt"].IsBool() && entry["imt"].GetBool();
            o.dur = num(entry, "dur", -1);
            o.dl = num(entry, "dl");
            const std::string role = str(entry, "btf");
            o.role = role == "sender" ? 1 : role == "receiver" ? 2 : role == "both" ? 3 : 0;
            o.target = str(entry, "btri");
            l.obstacles.push_back(o);
        }
    }
    if (d.HasMember("spawns") && d["spawns"].IsArray() && d["spawns"].Size() > 0) {
        l.spawns.clear();
        for (const auto& s : d["spawns"].GetArray()) {
            Shape sh = readShape(member(s, "shape"));
            if (sh.v.size() < 3) return std::nullopt;
            float x = num(s, "x"), y = num(s, "y");
            l.spawns.push_back({{sh.v[0].x + x, sh.v[0].y + y}, {sh.v[2].x + x, sh.v[2].y + y}});
        }
    }
    return l;
}

// --- catalogue reading ----------------------------------------------------------------------

struct Motion {
    float timeH = 0, timeV = 0, delay = 0, maxX = 0, maxY = 0;
};

struct Entry {
    std::string key, fieldType, img, fileName;
    float gravity = 0, ballLifeTime = 0;
    int minCanastas = 0, maxAttempts = 0, numBallsAttempt = 0, maxTime = 0, minScore = 0, bonusTime = 0;
    bool cleanShot = false, changingForces = false;
    std::optional<Motion> hoopInMotion;
};

// Reads a catalogue file; the error text names the first element that breaks the element table
// (required members missing or of the wrong JSON type).
inline std::vector<Entry> readCatalogue(const std::string& text, std::string* error) {
    std::vector<Entry> out;
    rapidjson::Document d;
    d.Parse(text.c_str(), text.size());
    auto bad = [&](const std::string& what) {
        if (error) *error = what;
        return std::vector<Entry>{};
    };
    if (d.HasParseError() || !d.IsObject() || !d.HasMember("fields") || !d["fields"].IsArray()) return bad("no \"fields\" array");
    for (const auto& e : d["fields"].GetArray()) {
        Entry it;
        if (!e.IsObject()) return bad("element is not an object");
        for (const char* k : {"key", "fieldType", "img", "fileName"}) {
            if (!e.HasMember(k) || !e[k].IsString()) return bad(std::string("missing string ") + k);
        }
        it.key = e["key"].GetString();
        it.fieldType = e["fieldType"].GetString();
        it.img = e["img"].GetString();
        it.fileName = e["fileName"].GetString();
        for (const char* k : {"minCanastas", "maxAttempts", "numBallsAttempt", "maxTime", "minScore"}) {
            if (!e.HasMember(k) || !e[k].IsInt()) return bad(it.key + ": missing integer " + k);
        }
        for (const char* k : {"gravity", "ballLifeTime"}) {
            if (e.HasMember(k) && !e[k].IsNumber()) return bad(it.key + ": " + k + " is not a number");
        }
        for (const char* k : {"paidGame", "cleanShot", "changingForces"}) {
            if (e.HasMember(k) && !e[k].IsBool()) return bad(it.key + ": " + k + " is not a bool");
        }
        if (e.HasMember("bonusTime") && !e["bonusTime"].IsInt()) return bad(it.key + ": bonusTime is not an integer");
        it.gravity = num(e, "gravity");
        it.ballLifeTime = num(e, "ballLifeTime");
        it.minCanastas = e["minCanastas"].GetInt();
        it.maxAttempts = e["maxAttempts"].GetInt();
        it.numBallsAttempt = e["numBallsAttempt"].GetInt();
        it.maxTime = e["maxTime"].GetInt();
        it.minScore = e["minScore"].GetInt();
        it.bonusTime = e.HasMember("bonusTime") ? e["bonusTime"].GetInt() : 0;
        it.cleanShot = e.HasMember("cleanShot") && e["cleanShot"].GetBool();
        it.changingForces = e.HasMember("changingForces") && e["changingForces"].GetBool();
        if (e.HasMember("hoopInMotion")) {
            const auto& m = e["hoopInMotion"];
            if (!m.IsObject()) return bad(it.key + ": hoopInMotion is not an object");
            it.hoopInMotion = Motion{num(m, "timeH"), num(m, "timeV"), num(m, "delay"), num(m, "maxIncreaseX"), num(m, "maxIncreaseY")};
        }
        out.push_back(it);
    }
    return out;
}

inline std::vector<Entry> loadCatalogue(const char* name) {
    std::string err;
    return readCatalogue(readFile(resDir() / "fields" / name), &err);
}

inline std::vector<Entry> allEntries() {
    auto all = loadCatalogue("main_fields.json");
    auto ch = loadCatalogue("main_challenges.json");
    all.insert(all.end(), ch.begin(), ch.end());
    return all;
}

// --- physics shapes file --------------------------------------------------------------------

struct PlistValue {
    enum Kind { Dict, Array, String, Real, Integer, Bool } kind = String;
    std::string text;
    double number = 0;
    bool flag = false;
    std::vector<std::pair<std::string, PlistValue>> dict;
    std::vector<PlistValue> array;

    const PlistValue* get(const std::string& key) const {
        for (const auto& [k, v] : dict)
            if (k == key) return &v;
        return nullptr;
    }
};

inline bool readPlistNode(const tinyxml2::XMLElement* e, PlistValue& out) {
    const std::string tag = e->Name();
    if (tag == "dict") {
        out.kind = PlistValue::Dict;
        for (const auto* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
            if (std::string(c->Name()) != "key") return false;
            const auto* v = c->NextSiblingElement();
            if (!v) return false;
            PlistValue pv;
            if (!readPlistNode(v, pv)) return false;
            out.dict.emplace_back(c->GetText() ? c->GetText() : "", std::move(pv));
            c = v;
        }
    } else if (tag == "array") {
        out.kind = PlistValue::Array;
        for (const auto* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
            PlistValue pv;
            if (!readPlistNode(c, pv)) return false;
            out.array.push_back(std::move(pv));
        }
    } else if (tag == "string") {
        out.kind = PlistValue::String;
        out.text = e->GetText() ? e->GetText() : "";
    } else if (tag == "real" || tag == "integer") {
        out.kind = tag == "real" ? PlistValue::Real : PlistValue::Integer;
        out.text = e->GetText() ? e->GetText() : "";
        out.number = std::strtod(out.text.c_str(), nullptr);
    } else if (tag == "true" || tag == "false") {
        out.kind = PlistValue::Bool;
        out.flag = tag == "true";
    } else {
        return false;
    }
    return true;
}

inline std::optional<PlistValue> readPlist(const std::string& text) {
    tinyxml2::XMLDocument doc;
    if (doc.Parse(text.c_str(), text.size()) != tinyxml2::XML_SUCCESS) return std::nullopt;
    const auto* root = doc.FirstChildElement("plist");
    if (!root || !root->FirstChildElement()) return std::nullopt;
    PlistValue v;
    if (!readPlistNode(root->FirstChildElement(), v)) return std::nullopt;
    return v;
}

// "{x,y}" as the point reader takes it; anything else is nullopt (the engine would read (0, 0),
// which in our own data can only be a mistake).
inline std::optional<Point> pointFromText(const std::string& s) {
    float x, y;
    char close;
    if (std::sscanf(s.c_str(), " {%f ,%f %c", &x, &y, &close) == 3 && close == '}') return Point{x, y};
    return std::nullopt;
}

// First fixture of a named body as the catalogue would take it (scale 2 file, caller scale 1):
// a circle radius or the first polygon's vertices, in points.
inline std::optional<Shape> shapeFromPlist(const PlistValue& root, const std::string& name) {
    const PlistValue* bodies = root.get("bodies");
    const PlistValue* body = bodies ? bodies->get(name) : nullptr;
    const PlistValue* fixtures = body ? body->get("fixtures") : nullptr;
    if (!fixtures || fixtures->array.empty()) return std::nullopt;
    const PlistValue& f = fixtures->array[0];
    const PlistValue* type = f.get("fixture_type");
    if (!type) return std::nullopt;
    Shape s;
    if (type->text == "CIRCLE") {
        const PlistValue* c = f.get("circle");
        const PlistValue* r = c ? c->get("radius") : nullptr;
        if (!r) return std::nullopt;
        s.cr = float(r->number) / 2.0f;
    } else if (type->text == "POLYGON") {
        const PlistValue* polys = f.get("polygons");
        if (!polys || polys->array.empty()) return std::nullopt;
        for (const auto& pt : polys->array[0].array) {
            auto p = pointFromText(pt.text);
            if (!p) return std::nullopt;
            s.v.push_back({p->x / 2.0f, p->y / 2.0f});
        }
    } else {
        return std::nullopt;
    }
    return s;
}

// --- world building -------------------------------------------------------------------------

// createShape's rules (circle, else polygon, else box; no scale on boxes), with every polygon
// checked first. nullptr when the record gives no shape or a polygon Box2D would abort on.
inline std::unique_ptr<b2Shape> makeShape(const Shape& s, float ptm, std::string* why = nullptr) {
    if (s.cr != 0) {
        if (!XJShapeCheck::checkCircle(s.cr / ptm, why)) return nullptr;
        auto c = std::make_unique<b2CircleShape>();
        c->m_radius = s.cr / ptm;
        return c;
    }
    if (!s.v.empty()) {
        std::vector<b2Vec2> v;
        for (const auto& p : s.v) v.emplace_back(p.x / ptm, p.y / ptm);
        if (!XJShapeCheck::checkPolygon(v.data(), int(v.size()), why)) return nullptr;
        auto poly = std::make_unique<b2PolygonShape>();
        poly->Set(v.data(), int(v.size()));
        poly->m_radius = 0.01f;
        return poly;
    }
    if (s.bw > 0) {
        auto box = std::make_unique<b2PolygonShape>();
        box->SetAsBox(s.bw * 0.5f / ptm, s.bh * 0.5f / ptm);
        return box;
    }
    if (why) *why = "empty shape";
    return nullptr;
}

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
    std::vector<Force> forces;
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
                b2Vec2 f(forces[i].fx * b->GetMass(), forces[i].fy * b->GetMass());
                b->ApplyForceToCenter(f, true);
            }
        }
        world->Step(kTimeStep, 10, 10);
    }

    // Puts a basketball (body key "ball", the local player's filter) at a layout point and throws it.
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
// static bodies, sensors, forces, obstacles. Anything that cannot be built lands in `errors`.
inline std::unique_ptr<World> buildWorld(const Layout& l, float gravity) {
    auto w = std::make_unique<World>();
    w->world = std::make_unique<b2World>(b2Vec2(0, gravity));
    w->world->SetContinuousPhysics(true);
    w->world->SetContactListener(w->listener.get());
    const float ptm = float(kPtm);
    auto m = [&](Point p) { return b2Vec2(p.x / ptm, p.y / ptm); };

    for (const auto& e : l.edges) {
        for (size_t i = 1; i < e.p.size(); ++i) {
            Point a = e.p[i - 1], b = e.p[i];
            if (e.key == "EGround") b = {kVisibleWidth + e.p[i].x, e.p[i].y};
            Tag* t = w->newTag(KEdge, e.key);
            b2Body* body = staticBodyAt(*w->world, b2Vec2(0, 0), t);
            b2EdgeShape s;
            s.SetTwoSided(m(a), m(b));
            addFixture(body, s, t, e.fr, e.rest, 1.0f, false, 50, 6);
        }
    }
    for (const auto& s : l.statics) {
        Tag* t = w->newTag(KStatic, s.key);
        b2Body* body = staticBodyAt(*w->world, m({s.x, s.y}), t);
        b2CircleShape c;
        c.m_radius = s.shape.cr / ptm;
        addFixture(body, c, t, s.fri, s.res, 0, false, 50, 0xFFFF);
    }
    for (const auto& s : l.sensors) {
        for (size_t i = 1; i < s.p.size(); ++i) {
            Tag* t = w->newTag(KSensor, s.key);
            b2Body* body = staticBodyAt(*w->world, b2Vec2(0, 0), t);
            b2EdgeShape e;
            e.SetTwoSided(m(s.p[i - 1]), m(s.p[i]));
            addFixture(body, e, t, 0.2f, 0, 0, true, 0x32, 0xFFFF);
        }
    }
    for (size_t i = 0; i < l.forces.size(); ++i) {
        const auto& f = l.forces[i];
        w->forces.push_back(f);
        std::string why;
        auto shape = makeShape(f.shape, ptm, &why);
        if (!shape) {
            w->errors.push_back("force " + f.key + ": " + why);
            continue;
        }
        Tag* t = w->newTag(KForce, f.key, int(i));
        b2Body* body = staticBodyAt(*w->world, m({f.x, f.y}), t);
        addFixture(body, *shape, t, 0.2f, 0, 0, true, 100, 0xFFFF);
    }
    for (const auto& o : l.obstacles) {
        std::string why;
        auto shape = makeShape(o.shape, ptm, &why);
        if (!shape) {
            w->errors.push_back("obstacle " + o.key + ": " + why);
            continue;
        }
        Tag* t = w->newTag(KObstacle, o.key);
        b2Body* body = staticBodyAt(*w->world, m({o.x, o.y}), t, b2_kinematicBody, o.rot);
        addFixture(body, *shape, t, o.fri, o.res, 0, false, 22, 6);
        body->SetAngularVelocity(o.av);
        if (!o.moving && o.dur != 0) body->SetLinearVelocity(b2Vec2(kVisibleWidth / ptm / o.dur, 0));
    }
    return w;
}

// The launch velocity whose parabola from the release point peaks at the apex (the throw's
// formula), for a rise of at least one point.
inline b2Vec2 apexThrowVelocity(Point delta, int ptm, float g) {
    float p = float(ptm);
    float mx = delta.x / p;
    float my = std::fabs(delta.y) / p;
    float vy = std::sqrt(std::fabs(2.0f * my * g));
    float t = vy / std::fabs(g);
    return b2Vec2(mx / t, vy);
}

}  // namespace gamedata
