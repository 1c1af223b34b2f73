/*
 * Builds the lists the menus offer and reads the files a match is built from. Balls and online
 * levels are fixed tables built once. Fields and challenges come from list files through readField
 * and hasSpawnAreasForItsAttempts, which reads the entry's layout into a copy. Meteorites are
 * drawn into one shared list. loadFieldLayout parses a layout into local lists and moves them onto
 * the item only after the whole file passed. All lists are function-local statics shared by every
 * caller.
 */
#include "game/match/model/XJGameItemCatalog.h"

#include <rapidjson/document.h>

#include <cmath>
#include <cstdlib>

#include "engine/core/base/JsonParse.h"
#include "engine/core/base/Log.h"
#include "engine/core/files/FileUtils.h"
#include "game/match/model/XJJsonReader.h"
#include "game/match/support/VisibleRect.h"
#include "game/match/support/XJUtilities.h"
#include "game/match/world/XJShapeCache.h"

using W = XJJsonReader::When;
using R = XJJsonReader;

namespace {

// Builds one catalogue item from a list entry, or answers null with the reason in why. The texts
// and the limits minCanastas to minScore are Required; paidGame, bonusTime and the two flags go
// through Always.
std::shared_ptr<XJGameItemField> readField(const rapidjson::Value& e, std::string& why) {
    if (!e.IsObject()) {
        why = "not an object";
        return nullptr;
    }
    std::string key, type, img, fileName;
    bool paid = false;
    if (!R::readString(e, "key", key, W::Required) || !R::readString(e, "fieldType", type, W::Required) ||
        !R::readString(e, "img", img, W::Required) || !R::readBool(e, "paidGame", paid, W::Always) ||
        !R::readString(e, "fileName", fileName, W::Required)) {
        why = "a required text is missing or not a string";
        return nullptr;
    }
    auto item = XJGameItemField::create(key, type, img, paid);
    auto& f = item->field;
    f.fileName = fileName;
    // Absent values take the match's own defaults rather than a weightless, instantly lost ball.
    f.gravity = -9.8f;
    f.ballLifeTime = 4.0f;
    // IfPresent keeps the value set just above when the member is absent, so only these two fall
    // back to defaults.
    bool ok = R::readFloat(e, "gravity", f.gravity, W::IfPresent) &&
        R::readFloat(e, "ballLifeTime", f.ballLifeTime, W::IfPresent) &&
        R::readInt(e, "minCanastas", f.minBaskets, W::Required) &&
        R::readInt(e, "maxAttempts", f.maxAttempts, W::Required) &&
        R::readInt(e, "numBallsAttempt", f.ballsPerAttempt, W::Required) &&
        R::readInt(e, "maxTime", f.maxTime, W::Required) && R::readInt(e, "minScore", f.minScore, W::Required) &&
        R::readInt(e, "bonusTime", f.bonusTime, W::Always) && R::readBool(e, "cleanShot", f.cleanShot, W::Always) &&
        R::readBool(e, "changingForces", f.changingForces, W::Always);
    if (!ok) {
        why = "a member is missing or of the wrong type";
        return nullptr;
    }
    // Zero, positive and infinite values are refused: 0 and 9.8 fail, -9.8 and -1.6 pass.
    if (!std::isfinite(f.gravity) || !(f.gravity < 0.0f)) {
        why = "\"gravity\" must be a finite negative number";
        return nullptr;
    }
    // The member's presence alone turns hoop motion on; its five numbers are then read with
    // Always, and a non-object value refuses the whole item.
    auto hoop = e.FindMember("hoopInMotion");
    if (hoop != e.MemberEnd()) {
        if (!hoop->value.IsObject()) {
            why = "\"hoopInMotion\" is not an object";
            return nullptr;
        }
        const auto& h = hoop->value;
        f.hoopInMotion = true;
        ok = R::readFloat(h, "timeH", f.timeH, W::Always) && R::readFloat(h, "timeV", f.timeV, W::Always) &&
            R::readFloat(h, "delay", f.delay, W::Always) &&
            R::readFloat(h, "maxIncreaseX", f.maxIncreaseX, W::Always) &&
            R::readFloat(h, "maxIncreaseY", f.maxIncreaseY, W::Always);
        if (!ok) {
            why = "a \"hoopInMotion\" member is not a number";
            return nullptr;
        }
    }
    return item;
}

// Appends count meteorites of one kind with place and motion drawn at random. Example: a visible
// height of 640 gives a start y band of 288 to 608, that is 0.45 and 0.95 times 640, truncated.
void addMeteorites(XJGameItemCatalog::Obstacles& list, int kind, int count) {
    const auto height = VisibleRect::getRect().size.height;
    const auto yLo = static_cast<std::int64_t>(XJGameItemCatalog::kMeteoriteLowest * height);
    const auto yHi = static_cast<std::int64_t>(XJGameItemCatalog::kMeteoriteHighest * height);
    using C = XJGameItemCatalog;
    for (int i = 0; i < count; ++i) {
        // std::rand divided by 2^31 and compared with 0.5 picks the scaled or the plain picture;
        // the same test below picks the spin direction.
        const bool scaled = std::rand() / 2147483648.0 >= 0.5;
        const float scale = scaled ? XJUtilities::randomFloat(C::kMeteoriteScaleLow, C::kMeteoriteScaleHigh) : 1.0f;
        auto item = C::makeMeteorite(i, kind, scaled, scale);
        auto& m = item->obstacle;
        // trunc drops the fraction toward zero, so a draw of -123.7 becomes -123.
        m.x = std::trunc(XJUtilities::randomFloat(C::kMeteoriteLeft, C::kMeteoriteRight));
        m.y = static_cast<float>(static_cast<std::int64_t>(
            XJUtilities::randomInt(static_cast<std::uint64_t>(yLo), static_cast<std::uint64_t>(yHi))));
        m.delay = static_cast<float>(XJUtilities::randomInt(C::kMeteoriteDelayLow, C::kMeteoriteDelayHigh));
        const float sign = std::rand() / 2147483648.0 >= 0.5 ? 1.0f : -1.0f;
        m.angularVelocity = XJUtilities::randomFloat(C::kMeteoriteSpinLow, C::kMeteoriteSpinHigh) * sign;
        m.duration = XJUtilities::randomFloat(C::kMeteoriteDriftLow, C::kMeteoriteDriftHigh);
        list.push_back(std::move(item));
    }
}

// An attempt of two balls or more throws its second ball from the layout's second spawn area, so
// such an entry needs a layout with at least two. A layout that cannot be read is left to the
// match build, which reports it by name.
bool hasSpawnAreasForItsAttempts(const XJGameItemField& item, std::string& why) {
    if (item.field.ballsPerAttempt < 2) return true;
    // The layout is read into a copy so the catalogue item's own lists are not filled here; the
    // storm factor drawn by this read is thrown away.
    XJGameItemField layout = item;
    if (!XJGameItemCatalog::loadFieldLayout(item.field.fileName, layout) || layout.spawnAreas.size() >= 2) return true;
    why = "\"numBallsAttempt\" asks for two balls an attempt but the layout has a single spawn area";
    return false;
}

// Logs the refusal under the file name and answers false, so a caller can return its result in one
// statement.
bool layoutFail(const std::string& fileName, const char* why) {
    dk::log("field layout %s refused: %s", fileName.c_str(), why);
    return false;
}

}  // namespace

const XJGameItemCatalog::Balls& XJGameItemCatalog::getBalls() {
    // Built once by a static initialiser; every ball has key "ball", and the first and fifth share
    // a picture but differ in restitution, 0.5 against 0.9.
    static const Balls balls = [] {
        struct Spec {
            const char* image;
            float density, restitution, friction;
            bool circle;
        };
        const Spec specs[] = {
            {"ball_basket.png", 1.3f, 0.5f, 0.66f, true}, {"sword.png", 10.0f, 0.2f, 0.5f, false},
            {"banana.png", 2.0f, 0.3f, 0.5f, false},      {"ball_rugby.png", 1.3f, 0.5f, 0.66f, false},
            {"ball_basket.png", 1.3f, 0.9f, 0.66f, true}, {"ball8.png", 10.0f, 0.2f, 0.1f, false}};
        Balls out;
        for (const auto& s : specs) {
            auto ball = XJGameItemBody::create("ball", s.image);
            ball->body.density = s.density;
            ball->body.restitution = s.restitution;
            ball->body.friction = s.friction;
            // Round balls get radius 19; the others take the first fixture of the shape-cache body
            // named after their picture, at scale 1.
            if (s.circle)
                ball->body.shape.radius = 19.0f;
            else
                ball->body.shape = getShapeVertices(s.image, 1.0f);
            out.push_back(std::move(ball));
        }
        for (auto& ball : out) ball->body.position = VisibleRect::getCenter();
        return out;
    }();
    return balls;
}

const XJGameItemCatalog::Fields& XJGameItemCatalog::getFields() {
    static Fields fields;
    // Only an empty list triggers a read, so a missing or empty file is read again on every call,
    // while a list that loaded is never read again.
    if (fields.empty()) parseFields("fields/main_fields.json", fields);
    return fields;
}

const XJGameItemCatalog::Fields& XJGameItemCatalog::getChallenges() {
    static Fields challenges;
    if (challenges.empty()) parseFields("fields/main_challenges.json", challenges);
    return challenges;
}

void XJGameItemCatalog::parseFields(const std::string& path, Fields& list) {
    const std::string text = dk::FileUtils::getInstance()->getStringFromFile(path);
    // Empty text, bad JSON or no "fields" array returns without a log line and leaves the list as
    // it was.
    if (text.empty()) return;
    rapidjson::Document doc;
    if (!dk::parseJson(doc, text.data(), text.size()) || !doc.IsObject()) return;
    auto fields = doc.FindMember("fields");
    if (fields == doc.MemberEnd() || !fields->value.IsArray()) return;
    // index counts every element, skipped or not, so a log line names the element's place in the
    // file.
    int index = 0;
    for (const auto& e : fields->value.GetArray()) {
        std::string why;
        auto item = readField(e, why);
        if (item && !hasSpawnAreasForItsAttempts(*item, why)) item = nullptr;
        if (item)
            list.push_back(std::move(item));
        else
            dk::log("%s: field %d skipped: %s", path.c_str(), index, why.c_str());
        ++index;
    }
}

const XJGameItemCatalog::Obstacles& XJGameItemCatalog::getObstacles(int kind, int count) {
    static Obstacles list;
    static bool built1 = false;
    static bool built2 = false;
    // Only the meteorite kind and kind 2 have a built flag; any other kind returns the list
    // unchanged. count matters only on a kind's first call; later calls return what was built.
    bool* built = kind == XJObstacleModel::kindMeteorite ? &built1 : kind == 2 ? &built2 : nullptr;
    if (built && !*built) {
        addMeteorites(list, kind, count);
        *built = true;
    }
    return list;
}

const XJGameItemCatalog::OnlineLevels& XJGameItemCatalog::getOnlineLevels() {
    static const OnlineLevels levels = [] {
        struct Spec {
            const char* key;
            const char* title;
            const char* image;
            int level;
            bool substitute;
        };
        // Only the amateur level allows a bot; each level's group is its key and the level numbers
        // run 1 to 3.
        const Spec specs[] = {{"amateur", "level amateur", "cup_copper.jpg", 1, true},
                              {"professional", "level professional", "cup_silver.jpg", 2, false},
                              {"superstar", "level superstar", "cup_gold.jpg", 3, false}};
        OnlineLevels out;
        for (const auto& s : specs) {
            auto item = XJGameItemOnlineLevel::create(s.key, s.title, s.image);
            item->request.level = s.level;
            item->request.group = s.key;
            item->request.allowBot = s.substitute;
            out.push_back(std::move(item));
        }
        return out;
    }();
    return levels;
}

XJShapeModel XJGameItemCatalog::getShapeVertices(const std::string& name, float scale) {
    XJShapeModel shape;
    const auto* body = XJShapeCache::getInstance()->findBody(name);
    // An unknown name or a body without fixtures gives a default shape; only the first fixture
    // and, for a polygon, its first polygon are used.
    if (!body || body->fixtures.empty()) return shape;
    const auto* fixture = body->fixtures.front().get();
    if (fixture->kind == XJShapeCache::FixtureData::circle) {
        // Example: a circle of radius 20 at scale 0.6 gives radius 12; a vertex (10, -5) at scale
        // 2 becomes (20, -10).
        shape.radius = fixture->circleRadius * scale;
    } else if (fixture->kind == XJShapeCache::FixtureData::polygon && !fixture->polygons.empty()) {
        for (const auto& v : fixture->polygons.front()->vertices) shape.vertices.emplace_back(v.x * scale, v.y * scale);
    }
    return shape;
}

std::shared_ptr<XJGameItemObstacle> XJGameItemCatalog::makeMeteorite(int index, int kind, bool scaled, float scale) {
    // The key is "obstacle_m" plus the index, e.g. "obstacle_m3"; an unscaled meteorite gets scale
    // 1 whatever scale was passed.
    return XJGameItemObstacle::create("obstacle_m" + std::to_string(index),
                                      scaled ? kScaledMeteoriteImage : kMeteoriteImage, false, kind,
                                      scaled ? scale : 1.0f);
}

// A missing or empty file answers false without a log line; every other refusal is logged, and all
// of them return before the item is touched.
bool XJGameItemCatalog::loadFieldLayout(const std::string& fileName, XJGameItemField& item, Wind wind) {
    const std::string text = dk::FileUtils::getInstance()->getStringFromFile("fields/" + fileName);
    if (text.empty()) return false;
    rapidjson::Document doc;
    if (!dk::parseJson(doc, text.data(), text.size()) || !doc.IsObject())
        return layoutFail(fileName, "not a JSON object");

    std::vector<XJEdgeModel> edges;
    std::vector<XJSensorModel> sensors;
    std::vector<XJForceModel> forces;
    std::vector<XJStaticBodyModel> statics;
    std::vector<XJObstacleModel> obstacles;
    std::vector<std::vector<dk::Vec2>> spawns;
    // Spawn corners are shifted by the visible rectangle's left-bottom corner; edges, forces and
    // bodies keep the file's coordinates.
    const dk::Vec2 origin = VisibleRect::getLeftBottom();
    bool hasHoop = false;

    auto array = [&](const char* key) -> const rapidjson::Value* {
        auto it = doc.FindMember(key);
        return it != doc.MemberEnd() && it->value.IsArray() ? &it->value : nullptr;
    };

    if (const auto* a = array("edges")) {
        for (const auto& e : a->GetArray()) {
            XJEdgeModel edge;
            if (!edge.fromJson(e)) return layoutFail(fileName, "malformed edge");
            edges.push_back(std::move(edge));
        }
    }
    if (const auto* a = array("sensors")) {
        for (const auto& e : a->GetArray()) {
            XJSensorModel sensor;
            if (!sensor.fromJson(e)) return layoutFail(fileName, "malformed sensor");
            sensors.push_back(std::move(sensor));
        }
    }
    if (const auto* a = array("forces")) {
        for (const auto& e : a->GetArray()) {
            XJForceModel force;
            if (!force.fromJson(e)) return layoutFail(fileName, "malformed force");
            // The storm blows a little differently in every match.
            if (force.key == kStormForce && wind == Wind::drawn) {
                // Example: a forceX of -10 with a draw of 0.85 becomes -8.5; Wind::asWritten keeps
                // -10.
                force.forceX *= XJUtilities::randomFloat(kStormFactorLow, kStormFactorHigh);
            }
            forces.push_back(std::move(force));
        }
    }
    if (const auto* a = array("bodies")) {
        for (const auto& e : a->GetArray()) {
            if (!e.IsObject() || !e.HasMember("body") || !e["body"].IsObject()) {
                return layoutFail(fileName, "a body entry without a \"body\" object");
            }
            const auto& body = e["body"];
            std::string flag;
            if (!R::readString(body, "flag", flag, W::Required))
                return layoutFail(fileName, "a body without a \"flag\"");
            if (flag == "static") {
                XJStaticBodyModel s;
                if (!s.fromJson(body)) return layoutFail(fileName, "malformed static body");
                // Each hoop adds a spawn area from 40 right of the hoop, at its height, to 20 left
                // of the visible right edge and 220 above the visible bottom.
                if (s.key == "SBBasketHoop") {
                    hasHoop = true;
                    const auto rb = VisibleRect::getRightBottom();
                    spawns.push_back(
                        {dk::Vec2(s.x + 40.0f + origin.x, s.y + origin.y), dk::Vec2(rb.x - 20.0f, rb.y + 220.0f)});
                }
                statics.push_back(std::move(s));
                continue;
            }
            XJObstacleModel o;
            // An unknown flag leaves the kind at its default, and the entry is still read as an
            // obstacle.
            if (flag == "wall")
                o.kind = XJObstacleModel::kindWall;
            else if (flag == "bomb")
                o.kind = XJObstacleModel::kindBomb;
            else if (flag == "spring")
                o.kind = XJObstacleModel::kindSpring;
            else if (flag == "teleport")
                o.kind = XJObstacleModel::kindPortal;
            // Picture and key come from the entry itself, while position and physics come from its
            // "body" object.
            bool ok = R::readString(e, "img", o.image, W::Required) && R::readString(e, "key", o.key, W::Required);
            auto shape = body.FindMember("shape");
            // A shape is read only when it has "cr" or "v"; otherwise the obstacle keeps a default
            // shape.
            if (ok && shape != body.MemberEnd() && shape->value.IsObject() &&
                (shape->value.HasMember("cr") || shape->value.HasMember("v"))) {
                ok = o.shape.fromJson(shape->value);
            }
            // -1 stays when "dur" is absent, because that read is IfPresent.
            o.duration = -1.0f;
            std::string role;
            ok = ok && R::readFloat(body, "dx", o.x, W::Always) && R::readFloat(body, "dy", o.y, W::Always) &&
                R::readFloat(body, "rot", o.rotation, W::Always) && R::readFloat(body, "fri", o.friction, W::Always) &&
                R::readFloat(body, "res", o.restitution, W::Always) &&
                R::readFloat(body, "imp", o.impulse, W::Always) &&
                R::readFloat(body, "av", o.angularVelocity, W::Always) &&
                (!e.HasMember("fpx") ||
                 (R::readFloat(e, "fpx", o.finalX, W::Always) && R::readFloat(e, "fpy", o.finalY, W::Always))) &&
                R::readBool(e, "imt", o.isMoving, W::Always) && R::readFloat(e, "dur", o.duration, W::IfPresent) &&
                R::readFloat(e, "dl", o.delay, W::Always) && R::readString(e, "btf", role, W::IfPresent) &&
                R::readString(e, "btri", o.portalTarget, W::Always);
            if (!ok) return layoutFail(fileName, "malformed obstacle");
            if (role == "sender")
                o.portalRole = XJObstacleModel::roleSender;
            else if (role == "receiver")
                o.portalRole = XJObstacleModel::roleReceiver;
            else if (role == "both")
                o.portalRole = XJObstacleModel::roleBoth;
            obstacles.push_back(std::move(o));
        }
    }
    // A non-empty "spawns" array replaces the areas the hoops gave; an empty or absent one keeps
    // them.
    if (const auto* a = array("spawns"); a && !a->Empty()) {
        spawns.clear();
        for (const auto& e : a->GetArray()) {
            XJShapeModel shape;
            float x = 0.0f;
            float y = 0.0f;
            if (!e.IsObject() || !e.HasMember("shape") || !shape.fromJson(e["shape"]) ||
                !R::readFloat(e, "x", x, W::Always) || !R::readFloat(e, "y", y, W::Always)) {
                return layoutFail(fileName, "malformed spawn entry");
            }
            if (shape.vertices.size() < 3) return layoutFail(fileName, "a spawn shape with fewer than 3 points");
            // Vertices 0 and 2 are taken as opposite corners. Example: (0, 0) and (100, 50) at x
            // 200, y 30 with origin (0, 0) give the area (200, 30) to (300, 80).
            const auto& v0 = shape.vertices[0];
            const auto& v2 = shape.vertices[2];
            spawns.push_back({dk::Vec2(v0.x + x + origin.x, v0.y + y + origin.y),
                              dk::Vec2(v2.x + x + origin.x, v2.y + y + origin.y)});
        }
    }
    // Every field has a basket: without one the match would have nothing to score on.
    if (!hasHoop) return layoutFail(fileName, "no \"SBBasketHoop\" static body");

    item.edges = std::move(edges);
    item.sensors = std::move(sensors);
    item.forces = std::move(forces);
    item.staticBodies = std::move(statics);
    item.obstacles = std::move(obstacles);
    item.spawnAreas = std::move(spawns);
    return true;
}
