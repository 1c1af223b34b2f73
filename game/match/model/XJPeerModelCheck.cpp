#include "game/match/model/XJPeerModelCheck.h"

#include <box2d/b2_common.h>
#include <box2d/b2_math.h>

#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

#include "game/match/model/XJGameConfiguration.h"
#include "game/match/model/XJGameItemCatalog.h"
#include "game/match/model/XJMatchResourceNames.h"
#include "game/match/model/XJShapeCheck.h"
#include "game/match/support/VisibleRect.h"
#include "game/match/support/XJUtilities.h"

namespace {

bool finite(std::initializer_list<float> values) {
    return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

bool finitePoints(const std::vector<dk::Vec2>& points) {
    return std::all_of(points.begin(), points.end(), [](const dk::Vec2& p) { return finite({p.x, p.y}); });
}

bool knownFrame(const std::string& image) {
    auto has = [&](const auto& list) {
        return std::find(list.begin(), list.end(), std::string_view(image)) != list.end();
    };
    return has(XJMatchResourceNames::kFrames) || has(XJMatchResourceNames::kObstacleFrames);
}

std::shared_ptr<XJGameItemField> catalogueItem(const std::string& key) {
    for (const auto* list : {&XJGameItemCatalog::getFields(), &XJGameItemCatalog::getChallenges()}) {
        for (const auto& item : *list) {
            if (item && item->key == key) return item;
        }
    }
    return nullptr;
}

bool knownField(const std::string& key) { return catalogueItem(key) != nullptr; }

bool checkShape(const XJShapeModel& s, float ptm, std::string& why) {
    if (!finite({s.radius, s.width, s.height}) || !finitePoints(s.vertices)) {
        why = "a shape holds a number that is not finite";
        return false;
    }
    if (s.radius < 0.0f || s.width < 0.0f || s.height < 0.0f) {
        why = "a shape has a negative size";
        return false;
    }
    if (s.radius > XJPeerModelCheck::kMaxShapeSize || s.width > XJPeerModelCheck::kMaxBoxSize ||
        s.height > XJPeerModelCheck::kMaxBoxSize) {
        why = "a shape is larger than any of the game";
        return false;
    }
    if (s.vertices.size() > XJPeerModelCheck::kMaxPoints ||
        !std::all_of(s.vertices.begin(), s.vertices.end(), [](const dk::Vec2& v) {
            return std::fabs(v.x) <= XJPeerModelCheck::kMaxShapeSize &&
                std::fabs(v.y) <= XJPeerModelCheck::kMaxShapeSize;
        })) {
        why = "a shape is larger than any of the game";
        return false;
    }
    if (s.radius == 0.0f && !s.vertices.empty()) {
        std::vector<b2Vec2> metres;
        for (const auto& v : s.vertices) metres.emplace_back(v.x / ptm, v.y / ptm);
        std::string reason;
        if (!XJShapeCheck::checkPolygon(metres.data(), static_cast<int>(metres.size()), &reason)) {
            why = "a polygon is refused: " + reason;
            return false;
        }
    }
    return true;
}

bool inRange(float value, float low, float high) { return value >= low && value <= high; }

bool insideField(float x, float y) {
    return inRange(x, XJPeerModelCheck::kFieldLeft, XJPeerModelCheck::kFieldRight) &&
        inRange(y, XJPeerModelCheck::kFieldBottom, XJPeerModelCheck::kFieldTop);
}

bool insideField(const std::vector<dk::Vec2>& points) {
    return std::all_of(points.begin(), points.end(), [](const dk::Vec2& p) { return insideField(p.x, p.y); });
}

bool onCourt(const dk::Vec2& p) {
    return inRange(p.x, 0.0f, XJPeerModelCheck::kCourtWidth) && inRange(p.y, 0.0f, XJPeerModelCheck::kCourtHeight);
}

// Where the aim marker can be put on the court, the touch staying on it: a throw peaks right at the
// marker, so the player can bring a ball over a rim there and down into it. The game's own rims stand
// well inside.
bool withinReach(float x, float y) {
    using C = XJPeerModelCheck;
    using U = XJUtilities;
    return inRange(x, std::max(0.0f, U::kAimOffsetX), std::min(C::kCourtWidth, C::kCourtWidth + U::kAimOffsetX)) &&
        inRange(y, std::max(0.0f, U::kAimOffsetY), std::min(C::kCourtHeight, C::kCourtHeight + U::kAimOffsetY));
}

// The balls appear on the court and the hoop stands within the player's reach: a model within every
// range above can still put either off the court, and its match would run its clock with nothing to
// play.
bool checkPlayable(const XJMatchModel& m, std::string& why) {
    using C = XJPeerModelCheck;
    const XJFieldModel& f = m.field;
    // A moving hoop goes from where it stands as far as its travel, right and up, and back.
    const float travelX = f.hoopInMotion ? f.maxIncreaseX : 0.0f;
    const float travelY = f.hoopInMotion ? f.maxIncreaseY : 0.0f;
    for (const auto& s : m.staticBodies) {
        if (s.key != "SBBasketHoop") continue;
        if (!withinReach(s.x, s.y) || !withinReach(s.x + travelX, s.y + travelY)) {
            why = "the hoop is out of the player's reach";
            return false;
        }
        // Without an area of its own the field throws from the one derived from the hoop (as
        // XJUtilities::defaultSpawnArea derives it): a ball lands anywhere between its corners. This
        // holds it to the whole court only; a window that shows less of it is served by the hoop being
        // the game's own (sameAsTheGames), where the game puts the balls on the visible court.
        const dk::Vec2 corner(s.x + XJUtilities::kDefaultSpawnBesideRim, s.y);
        const dk::Vec2 opposite(C::kCourtWidth - XJUtilities::kDefaultSpawnRightMargin, XJUtilities::kDefaultSpawnTop);
        if (f.spawnAreas.empty() && (!onCourt(corner) || !onCourt(opposite))) {
            why = "the throwing area derived from the hoop is off the court";
            return false;
        }
    }
    // Areas are kept in scene points, the visible origin added.
    const dk::Vec2 origin = VisibleRect::getLeftBottom();
    for (const auto& area : f.spawnAreas) {
        if (area.size() < 2 ||
            !std::all_of(area.begin(), area.end(), [&](const dk::Vec2& p) { return onCourt(p - origin); })) {
            why = "a throwing area is off the court";
            return false;
        }
    }
    return true;
}

bool checkMaterial(float restitution, float friction) {
    return inRange(restitution, 0.0f, XJPeerModelCheck::kMaxMaterial) &&
        inRange(friction, 0.0f, XJPeerModelCheck::kMaxMaterial);
}

bool fail(std::string* out, const std::string& why) {
    if (out) *out = why;
    return false;
}

// The smallest and largest of one field value over the catalogue's fields and challenges.
template <class T>
struct Range {
    T low{};
    T high{};
    bool holds(T value) const { return value >= low && value <= high; }
};

struct CatalogueRanges {
    bool known = false;
    Range<float> ballLifeTime;
    Range<int> maxTime;
    Range<int> bonusTime;
};

// Read from the catalogue each time: it is small, and a check runs once per received model.
CatalogueRanges catalogueRanges() {
    CatalogueRanges r;
    for (const auto* list : {&XJGameItemCatalog::getFields(), &XJGameItemCatalog::getChallenges()}) {
        for (const auto& item : *list) {
            if (!item) continue;
            const XJFieldModel& f = item->field;
            if (!r.known) {
                r.known = true;
                r.ballLifeTime = {f.ballLifeTime, f.ballLifeTime};
                r.maxTime = {f.maxTime, f.maxTime};
                r.bonusTime = {f.bonusTime, f.bonusTime};
                continue;
            }
            r.ballLifeTime = {std::min(r.ballLifeTime.low, f.ballLifeTime),
                              std::max(r.ballLifeTime.high, f.ballLifeTime)};
            r.maxTime = {std::min(r.maxTime.low, f.maxTime), std::max(r.maxTime.high, f.maxTime)};
            r.bonusTime = {std::min(r.bonusTime.low, f.bonusTime), std::max(r.bonusTime.high, f.bonusTime)};
        }
    }
    return r;
}

// Each segment of a chain long enough for the physics: a shorter one has no direction and its
// contacts would come out as NaN.
bool segmentsLongEnough(const std::vector<dk::Vec2>& points, float ptm) {
    if (points.size() < 2) return false;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const float dx = (points[i].x - points[i - 1].x) / ptm;
        const float dy = (points[i].y - points[i - 1].y) / ptm;
        if (!(std::sqrt(dx * dx + dy * dy) >= b2_linearSlop)) return false;
    }
    return true;
}

bool near(float a, float b) { return std::fabs(a - b) <= 1e-4f * std::max(1.0f, std::fabs(b)); }

bool sameShape(const XJShapeModel& a, const XJShapeModel& b) {
    if (!near(a.radius, b.radius) || !near(a.width, b.width) || !near(a.height, b.height)) return false;
    if (a.vertices.size() != b.vertices.size()) return false;
    for (std::size_t i = 0; i < a.vertices.size(); ++i) {
        if (!near(a.vertices[i].x, b.vertices[i].x) || !near(a.vertices[i].y, b.vertices[i].y)) return false;
    }
    return true;
}

bool sameBall(const XJBodyModel& ball, const XJBodyModel& known) {
    return ball.image == known.image && near(ball.density, known.density) &&
        near(ball.restitution, known.restitution) && near(ball.friction, known.friction) &&
        near(ball.scale, known.scale) && sameShape(ball.shape, known.shape);
}

// What the game draws for a match lies between the low end and the largest value its draw gives.
bool drawnBetween(float value, float low, float high) {
    return value >= low && value <= XJUtilities::randomFloatHighest(low, high);
}

bool whole(float value) { return value == std::trunc(value); }

std::string at(const char* list, std::size_t index, const char* member) {
    return std::string(list) + "[" + std::to_string(index) + "]." + member;
}

// The storm of the peer's model blows within the game's draw around the layout's force, which then
// takes the peer's value so that the rest can be compared as it stands.
bool takeWind(const XJMatchModel& peer, XJMatchModel& expected, std::string& why) {
    using C = XJGameItemCatalog;
    for (std::size_t i = 0; i < expected.forces.size() && i < peer.forces.size(); ++i) {
        XJForceModel& force = expected.forces[i];
        if (force.key != C::kStormForce || peer.forces[i].key != C::kStormForce) continue;
        const float a = force.forceX * C::kStormFactorLow;
        const float b = force.forceX * XJUtilities::randomFloatHighest(C::kStormFactorLow, C::kStormFactorHigh);
        const float blown = peer.forces[i].forceX;
        if (!(blown >= std::min(a, b) && blown <= std::max(a, b))) {
            why = at("forces", i, "fx") + " is not a storm the game draws";
            return false;
        }
        force.forceX = blown;
    }
    return true;
}

// The meteor challenge's meteorites follow its layout's obstacles; each is drawn once per process,
// in the window of that moment, so the peer's differ from ours. Each one's drawn values must lie
// within the game's draw (its start height within that of any window, none showing more than the
// court); the meteorite the game makes with them is then compared as the rest.
bool takeMeteorites(const XJMatchModel& peer, XJMatchModel& expected, std::string& why) {
    using C = XJGameItemCatalog;
    if (expected.field.key != C::kMeteorChallenge) return true;
    const std::size_t layout = expected.obstacles.size();
    const std::size_t count = C::kMeteorChallengeCount;
    if (peer.obstacles.size() != layout + count) {
        why = "kBodies holds " + std::to_string(peer.obstacles.size()) + " obstacles where the game builds " +
            std::to_string(layout + count);
        return false;
    }
    const auto highest =
        static_cast<float>(static_cast<std::int64_t>(C::kMeteoriteHighest * XJPeerModelCheck::kCourtHeight));
    for (std::size_t j = 0; j < count; ++j) {
        const std::size_t i = layout + j;
        const XJObstacleModel& o = peer.obstacles[i];
        const bool scaled = o.image == C::kScaledMeteoriteImage;
        if (!scaled && o.image != C::kMeteoriteImage) {
            why = at("kBodies", i, "img") + " is not a meteorite's";
            return false;
        }
        const char* wrong = nullptr;
        if (scaled && !drawnBetween(o.scale, C::kMeteoriteScaleLow, C::kMeteoriteScaleHigh)) {
            wrong = "sc";
        } else if (!whole(o.x) || !(o.x >= C::kMeteoriteLeft) ||
                   !(o.x <= std::trunc(XJUtilities::randomFloatHighest(C::kMeteoriteLeft, C::kMeteoriteRight)))) {
            wrong = "px";
        } else if (!whole(o.y) || !(o.y >= 0.0f && o.y <= highest)) {
            wrong = "py";
        } else if (!whole(o.delay) ||
                   !(o.delay >= static_cast<float>(C::kMeteoriteDelayLow) &&
                     o.delay <= static_cast<float>(C::kMeteoriteDelayHigh))) {
            wrong = "dl";
        } else if (!drawnBetween(std::fabs(o.angularVelocity), C::kMeteoriteSpinLow, C::kMeteoriteSpinHigh)) {
            wrong = "avel";
        } else if (!drawnBetween(o.duration, C::kMeteoriteDriftLow, C::kMeteoriteDriftHigh)) {
            wrong = "dur";
        }
        if (wrong) {
            why = at("kBodies", i, wrong) + " is not a meteorite the game draws";
            return false;
        }
        XJObstacleModel meteorite =
            C::makeMeteorite(static_cast<int>(j), C::kMeteorChallengeKind, scaled, o.scale)->obstacle;
        meteorite.x = o.x;
        meteorite.y = o.y;
        meteorite.delay = o.delay;
        meteorite.angularVelocity = o.angularVelocity;
        meteorite.duration = o.duration;
        expected.obstacles.push_back(std::move(meteorite));
    }
    return true;
}

std::string memberName(const rapidjson::Value& name) {
    // Definitions are named by the peer: a path names at most this much of one.
    constexpr std::size_t kMaxName = 32;
    return std::string(name.GetString(), std::min<std::size_t>(name.GetStringLength(), kMaxName));
}

std::string join(const std::string& path, const std::string& member) {
    return path.empty() ? member : path + "." + member;
}

// Where the written forms of two models first differ ("sBodies[0].dx"), or empty when they are the
// same. Numbers compare as the doubles the writer makes of the floats, which the reader gives back
// exactly: a model read from a peer's text compares as the peer wrote it.
std::string firstDifference(const rapidjson::Value& want, const rapidjson::Value& got, const std::string& path) {
    if (want.IsObject() && got.IsObject()) {
        auto w = want.MemberBegin();
        auto g = got.MemberBegin();
        for (; w != want.MemberEnd() && g != got.MemberEnd(); ++w, ++g) {
            if (std::string_view(w->name.GetString(), w->name.GetStringLength()) !=
                std::string_view(g->name.GetString(), g->name.GetStringLength())) {
                return join(path, memberName(w->name));
            }
            std::string where = firstDifference(w->value, g->value, join(path, memberName(w->name)));
            if (!where.empty()) return where;
        }
        if (w != want.MemberEnd()) return join(path, memberName(w->name));
        if (g != got.MemberEnd()) return join(path, memberName(g->name));
        return {};
    }
    if (want.IsArray() && got.IsArray()) {
        const rapidjson::SizeType n = std::min(want.Size(), got.Size());
        for (rapidjson::SizeType i = 0; i < n; ++i) {
            std::string where = firstDifference(want[i], got[i], path + "[" + std::to_string(i) + "]");
            if (!where.empty()) return where;
        }
        if (want.Size() != got.Size()) {
            return path + " (" + std::to_string(got.Size()) + " elements where the game has " +
                std::to_string(want.Size()) + ")";
        }
        return {};
    }
    return want == got ? std::string() : (path.empty() ? std::string("the model") : path);
}

// The peer's model is one the game itself could have built: the named field's layout from the local
// catalogue, read afresh as a match would read it, with only what the game draws for each match
// differing, each within the game's draw. Whatever the model carries is compared: the hoop, the
// basket's sensors and edges, every obstacle, the field's rules. Spawn areas and the hoop's motion do
// not travel; the receiving game derives the first from the hoop, as it does for its own field.
bool sameAsTheGames(const XJMatchModel& m, std::string& why) {
    const auto item = catalogueItem(m.field.key);
    if (!item) {
        why = "unknown field";
        return false;
    }
    XJGameItemField layout = *item;
    if (!layout.field.fileName.empty() &&
        !XJGameItemCatalog::loadFieldLayout(layout.field.fileName, layout, XJGameItemCatalog::Wind::asWritten)) {
        why = "the layout of \"" + item->key + "\" cannot be read here";
        return false;
    }
    XJMatchModel expected = XJGameConfiguration::modelOf(layout);
    if (!takeWind(m, expected, why) || !takeMeteorites(m, expected, why)) return false;
    rapidjson::Document text(rapidjson::kObjectType);
    rapidjson::Value want(rapidjson::kObjectType);
    rapidjson::Value got(rapidjson::kObjectType);
    expected.toJson(want, text.GetAllocator());
    m.toJson(got, text.GetAllocator());
    const std::string where = firstDifference(want, got, std::string());
    if (!where.empty()) {
        why = where + " is not as the game builds \"" + item->key + "\"";
        return false;
    }
    return true;
}

}  // namespace

bool XJPeerModelCheck::check(const XJMatchModel& m, std::string* out) {
    std::string why;
    if (!finite({m.maxSimulation, m.timestep, m.ptm})) return fail(out, "a physics constant is not finite");
    // The world takes the scale as a whole number of points: 0.5 would become 0 and no body could
    // be made, 113.5 would put half the bodies off by a fraction of a point.
    if (!(m.ptm >= kMinPtm && m.ptm <= kMaxPtm) || m.ptm != std::floor(m.ptm)) {
        return fail(out, "ptm must be a whole number of points per metre in the game's range");
    }
    if (!(m.timestep >= kMinTimestep && m.timestep <= kMaxTimestep)) {
        return fail(out, "timestep is outside the game's range");
    }
    if (!inRange(m.maxSimulation, 0.0f, kMaxSimulation)) return fail(out, "maxSimulation is outside the game's range");
    const auto& f = m.field;
    if (!finite({f.gravity, f.ballLifeTime, f.maxIncreaseX, f.maxIncreaseY, f.timeH, f.timeV, f.delay})) {
        return fail(out, "a field number is not finite");
    }
    if (!inRange(f.gravity, kMinGravity, kMaxGravity)) return fail(out, "gravity is outside the game's range");
    if (!knownField(f.key)) return fail(out, "unknown field \"" + f.key.substr(0, 64) + "\"");
    if (f.type < XJFieldModel::classic || f.type > XJFieldModel::storm) return fail(out, "unknown field type");
    // A match waits for the balls in flight and runs its clock from these: values no field of the
    // game has would keep it waiting or running for ever.
    const CatalogueRanges ranges = catalogueRanges();
    if (!ranges.known) return fail(out, "no catalogue to compare the field with");
    if (!ranges.ballLifeTime.holds(f.ballLifeTime)) return fail(out, "the ball life time is outside the game's range");
    if (!ranges.maxTime.holds(f.maxTime)) return fail(out, "the match time is outside the game's range");
    if (!ranges.bonusTime.holds(f.bonusTime)) return fail(out, "the bonus time is outside the game's range");
    if (!inRange(f.maxIncreaseX, 0.0f, kMaxHoopTravel) || !inRange(f.maxIncreaseY, 0.0f, kMaxHoopTravel)) {
        return fail(out, "the hoop's travel is outside the game's range");
    }
    if (!inRange(f.timeH, 0.0f, kMaxSeconds) || !inRange(f.timeV, 0.0f, kMaxSeconds) ||
        !inRange(f.delay, 0.0f, kMaxSeconds)) {
        return fail(out, "the hoop's timing is outside the game's range");
    }
    if (f.hoopInMotion && (f.timeH < kMinDuration || f.timeV < kMinDuration)) {
        return fail(out, "the hoop moves faster than any field of the game");
    }
    if (f.ballsPerAttempt < 1 || f.ballsPerAttempt > kMaxBallsPerAttempt) {
        return fail(out, "the balls per attempt are outside the game's range");
    }
    if (f.spawnAreas.size() > kMaxSpawnAreas) return fail(out, "too many spawn areas");
    for (const auto& area : f.spawnAreas) {
        if (area.size() > kMaxPoints) return fail(out, "a spawn area has too many points");
    }
    const bool hasHoop = std::any_of(m.staticBodies.begin(), m.staticBodies.end(),
                                     [](const XJStaticBodyModel& s) { return s.key == "SBBasketHoop"; });
    if (!hasHoop) return fail(out, "the field has no hoop");
    if (m.definitions.size() > kMaxDefinitions) return fail(out, "too many definitions");
    for (const auto& [k, v] : m.definitions) {
        if (k.size() > kMaxTextBytes || v.size() > kMaxTextBytes) return fail(out, "a definition is too long");
    }
    for (std::size_t n : {m.bodies.size(), m.staticBodies.size(), m.sensors.size(), m.forces.size(), m.edges.size()}) {
        if (n > kMaxListSize) return fail(out, "a world list is too long");
    }
    if (m.obstacles.size() > kMaxObstacles) return fail(out, "more obstacles than any field of the game");
    for (const auto& b : m.bodies) {
        if (!b) return fail(out, "an empty body");
        if (!finite(
                {b->density, b->restitution, b->impValue, b->friction, b->dfValue, b->scale, b->dxValue, b->dyValue})) {
            return fail(out, "a body number is not finite");
        }
        if (!b->image.empty() && !knownFrame(b->image)) return fail(out, "a body image is not a known frame");
        if (!checkShape(b->shape, m.ptm, why)) return fail(out, why);
        if (!checkBall(*b, &why)) return fail(out, why);
    }
    for (const auto& s : m.staticBodies) {
        if (!finite({s.x, s.y, s.restitution, s.friction})) return fail(out, "a static body number is not finite");
        if (!insideField(s.x, s.y)) return fail(out, "a static body is outside the field");
        if (!checkMaterial(s.restitution, s.friction)) return fail(out, "a static body's material is out of range");
        if (!checkShape(s.shape, m.ptm, why)) return fail(out, why);
    }
    for (const auto& o : m.obstacles) {
        if (!finite({o.x, o.y, o.finalX, o.finalY, o.restitution, o.friction, o.scale, o.delay, o.angularVelocity,
                     o.duration, o.rotation, o.impulse})) {
            return fail(out, "an obstacle number is not finite");
        }
        if (!knownFrame(o.image)) return fail(out, "an obstacle image is not a known frame");
        if (!insideField(o.x, o.y) || !insideField(o.finalX, o.finalY)) {
            return fail(out, "an obstacle is outside the field");
        }
        if (!checkMaterial(o.restitution, o.friction)) return fail(out, "an obstacle's material is out of range");
        if (!inRange(o.scale, kMinScale, kMaxScale)) return fail(out, "an obstacle's scale is out of range");
        if (!inRange(o.delay, 0.0f, kMaxSeconds)) return fail(out, "an obstacle's delay is out of range");
        // A moving obstacle's leg, or a drift of one field width per that many seconds (0: none;
        // below 0: to the left): a tiny one crosses the field in no time, or loops without end.
        const float legOrDrift = std::fabs(o.duration);
        const bool noDrift = o.duration == 0.0f && !o.isMoving;
        if (!noDrift && !(inRange(legOrDrift, kMinDuration, kMaxSeconds) && (!o.isMoving || o.duration > 0.0f))) {
            return fail(out, "an obstacle's duration is out of range");
        }
        if (!inRange(o.angularVelocity, -kMaxAngularVelocity, kMaxAngularVelocity)) {
            return fail(out, "an obstacle's angular velocity is out of range");
        }
        if (!inRange(o.rotation, -kMaxRotation, kMaxRotation))
            return fail(out, "an obstacle's rotation is out of range");
        if (!inRange(o.impulse, -kMaxImpulse, kMaxImpulse)) return fail(out, "an obstacle's impulse is out of range");
        if (!checkShape(o.shape, m.ptm, why)) return fail(out, why);
    }
    for (const auto& s : m.sensors) {
        if (!finite({s.x, s.y}) || !finitePoints(s.points)) return fail(out, "a sensor number is not finite");
        if (s.points.size() > kMaxPoints) return fail(out, "a sensor has too many points");
        if (!insideField(s.points)) return fail(out, "a sensor is outside the field");
        if (!segmentsLongEnough(s.points, m.ptm)) return fail(out, "a sensor has a segment of no length");
    }
    for (const auto& e : m.edges) {
        if (!finite({e.restitution, e.friction}) || !finitePoints(e.points)) {
            return fail(out, "an edge number is not finite");
        }
        if (e.points.size() > kMaxPoints) return fail(out, "an edge has too many points");
        if (!insideField(e.points)) return fail(out, "an edge is outside the field");
        if (!checkMaterial(e.restitution, e.friction)) return fail(out, "an edge's material is out of range");
        if (!segmentsLongEnough(e.points, m.ptm)) return fail(out, "an edge has a segment of no length");
    }
    for (const auto& fo : m.forces) {
        if (!finite({fo.forceX, fo.forceY, fo.x, fo.y})) return fail(out, "a force number is not finite");
        if (!insideField(fo.x, fo.y)) return fail(out, "a force is outside the field");
        if (!inRange(fo.forceX, -kMaxForce, kMaxForce) || !inRange(fo.forceY, -kMaxForce, kMaxForce)) {
            return fail(out, "a force is stronger than any field of the game");
        }
        if (!checkShape(fo.shape, m.ptm, why)) return fail(out, why);
    }
    if (!checkPlayable(m, why)) return fail(out, why);
    if (!sameAsTheGames(m, why)) return fail(out, why);
    return true;
}

bool XJPeerModelCheck::checkBall(const XJBodyModel& ball, std::string* why) {
    for (const auto& known : XJGameItemCatalog::getBalls()) {
        if (known && sameBall(ball, known->body)) return true;
    }
    return fail(why, "the ball is not one of the game's");
}
