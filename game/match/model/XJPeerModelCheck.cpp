#include "game/match/model/XJPeerModelCheck.h"

#include <box2d/b2_common.h>
#include <box2d/b2_math.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "game/match/model/XJGameItemCatalog.h"
#include "game/match/model/XJMatchResourceNames.h"
#include "game/match/model/XJShapeCheck.h"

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

bool knownField(const std::string& key) {
    for (const auto* list : {&XJGameItemCatalog::getFields(), &XJGameItemCatalog::getChallenges()}) {
        for (const auto& item : *list) {
            if (item && item->key == key) return true;
        }
    }
    return false;
}

bool checkShape(const XJShapeModel& s, float ptm, std::string& why) {
    if (!finite({s.radius, s.width, s.height}) || !finitePoints(s.vertices)) {
        why = "a shape holds a number that is not finite";
        return false;
    }
    if (s.radius < 0.0f || s.width < 0.0f || s.height < 0.0f) {
        why = "a shape has a negative size";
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

}  // namespace

bool XJPeerModelCheck::check(const XJMatchModel& m, std::string* out) {
    std::string why;
    if (!finite({m.maxSimulation, m.timestep, m.ptm})) return fail(out, "a physics constant is not finite");
    if (!(m.ptm > 0.0f)) return fail(out, "points per metre must be above 0");
    if (!(m.timestep > 0.0f && m.timestep <= 0.05f)) return fail(out, "the time step must be in (0, 0.05]");
    const auto& f = m.field;
    if (!finite({f.gravity, f.ballLifeTime})) return fail(out, "a field number is not finite");
    if (!(f.gravity < 0.0f)) return fail(out, "gravity must be below 0");
    if (!knownField(f.key)) return fail(out, "unknown field \"" + f.key.substr(0, 64) + "\"");
    if (f.type < XJFieldModel::classic || f.type > XJFieldModel::storm) return fail(out, "unknown field type");
    // A match waits for the balls in flight and runs its clock from these: values no field of the
    // game has would keep it waiting or running for ever.
    const CatalogueRanges ranges = catalogueRanges();
    if (!ranges.known) return fail(out, "no catalogue to compare the field with");
    if (!ranges.ballLifeTime.holds(f.ballLifeTime)) return fail(out, "the ball life time is outside the game's range");
    if (!ranges.maxTime.holds(f.maxTime)) return fail(out, "the match time is outside the game's range");
    if (!ranges.bonusTime.holds(f.bonusTime)) return fail(out, "the bonus time is outside the game's range");
    const bool hasHoop = std::any_of(m.staticBodies.begin(), m.staticBodies.end(),
                                     [](const XJStaticBodyModel& s) { return s.key == "SBBasketHoop"; });
    if (!hasHoop) return fail(out, "the field has no hoop");
    if (m.definitions.size() > kMaxDefinitions) return fail(out, "too many definitions");
    for (const auto& [k, v] : m.definitions) {
        if (k.size() > kMaxTextBytes || v.size() > kMaxTextBytes) return fail(out, "a definition is too long");
    }
    for (std::size_t n : {m.bodies.size(), m.staticBodies.size(), m.obstacles.size(), m.sensors.size(), m.forces.size(),
                          m.edges.size()}) {
        if (n > kMaxListSize) return fail(out, "a world list is too long");
    }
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
        if (!checkShape(s.shape, m.ptm, why)) return fail(out, why);
    }
    for (const auto& o : m.obstacles) {
        if (!finite({o.x, o.y, o.finalX, o.finalY, o.restitution, o.friction, o.scale, o.delay, o.angularVelocity,
                     o.duration, o.rotation, o.impulse})) {
            return fail(out, "an obstacle number is not finite");
        }
        if (!knownFrame(o.image)) return fail(out, "an obstacle image is not a known frame");
        if (!checkShape(o.shape, m.ptm, why)) return fail(out, why);
    }
    for (const auto& s : m.sensors) {
        if (!finite({s.x, s.y}) || !finitePoints(s.points)) return fail(out, "a sensor number is not finite");
        if (s.points.size() > kMaxPoints) return fail(out, "a sensor has too many points");
        if (!segmentsLongEnough(s.points, m.ptm)) return fail(out, "a sensor has a segment of no length");
    }
    for (const auto& e : m.edges) {
        if (!finite({e.restitution, e.friction}) || !finitePoints(e.points)) {
            return fail(out, "an edge number is not finite");
        }
        if (e.points.size() > kMaxPoints) return fail(out, "an edge has too many points");
        if (!segmentsLongEnough(e.points, m.ptm)) return fail(out, "an edge has a segment of no length");
    }
    for (const auto& fo : m.forces) {
        if (!finite({fo.forceX, fo.forceY, fo.x, fo.y})) return fail(out, "a force number is not finite");
        if (!checkShape(fo.shape, m.ptm, why)) return fail(out, why);
    }
    return true;
}

bool XJPeerModelCheck::checkBall(const XJBodyModel& ball, std::string* why) {
    for (const auto& known : XJGameItemCatalog::getBalls()) {
        if (known && sameBall(ball, known->body)) return true;
    }
    return fail(why, "the ball is not one of the game's");
}
