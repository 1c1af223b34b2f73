// The check a received model passes before it is played: a model that would make Box2D abort, the
// match misbehave or the game look up unknown resources is refused with a reason.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "game/match/model/XJPeerModelCheck.h"
#include "tests/game/match/MatchTestResources.h"

namespace {

XJMatchModel validModel() {
    XJMatchModel m;
    m.field.key = "classic";
    XJObstacleModel wall;
    wall.image = "obs_wall.png";
    wall.kind = 3;
    wall.shape.vertices = {{0, 0}, {40, 0}, {40, 200}, {0, 200}};
    m.obstacles.push_back(wall);
    XJEdgeModel edge;
    edge.points = {{0, 0}, {1500, 0}};
    m.edges.push_back(edge);
    return m;
}

TEST(XJPeerModelCheck, RefusesModelsThatCannotBePlayed) {
    matchtest::ScopedSearchPaths paths({matchtest::resDir()});
    std::string why;
    ASSERT_TRUE(XJPeerModelCheck::check(validModel(), &why)) << why;

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        std::function<void(XJMatchModel&)> spoil;
    };
    const Case cases[] = {
        {"ptm 0", [](XJMatchModel& m) { m.ptm = 0; }},
        {"ptm NaN", [&](XJMatchModel& m) { m.ptm = nan; }},
        {"timestep 0", [](XJMatchModel& m) { m.timestep = 0; }},
        {"timestep 0.06", [](XJMatchModel& m) { m.timestep = 0.06f; }},
        {"gravity 0", [](XJMatchModel& m) { m.field.gravity = 0; }},
        {"gravity up", [](XJMatchModel& m) { m.field.gravity = 9.8f; }},
        {"gravity -inf", [&](XJMatchModel& m) { m.field.gravity = -inf; }},
        {"unknown field", [](XJMatchModel& m) { m.field.key = "../../etc"; }},
        {"unknown obstacle frame", [](XJMatchModel& m) { m.obstacles[0].image = "/tmp/x.png"; }},
        {"9 points",
         [](XJMatchModel& m) {
             auto& v = m.obstacles[0].shape.vertices;
             v.clear();
             for (int i = 0; i < 9; ++i) {
                 const float a = 6.2831853f * i / 9;
                 v.push_back({100 * std::cos(a), 100 * std::sin(a)});
             }
         }},
        {"2 points", [](XJMatchModel& m) { m.obstacles[0].shape.vertices.resize(2); }},
        {"concave",
         [](XJMatchModel& m) {
             m.obstacles[0].shape.vertices = {{0, 0}, {100, 0}, {20, 20}, {0, 100}};
         }},
        {"collinear",
         [](XJMatchModel& m) {
             m.obstacles[0].shape.vertices = {{0, 0}, {50, 0}, {100, 0}};
         }},
        {"NaN vertex", [&](XJMatchModel& m) { m.obstacles[0].shape.vertices[1].x = nan; }},
        {"NaN position", [&](XJMatchModel& m) { m.obstacles[0].x = nan; }},
        {"too many obstacles",
         [](XJMatchModel& m) { m.obstacles.resize(XJPeerModelCheck::kMaxListSize + 1, m.obstacles[0]); }},
        {"too many edge points", [](XJMatchModel& m) { m.edges[0].points.resize(XJPeerModelCheck::kMaxPoints + 1); }},
        {"inf edge point", [&](XJMatchModel& m) { m.edges[0].points[0].y = inf; }},
        {"negative radius",
         [](XJMatchModel& m) {
             m.staticBodies.push_back({});
             m.staticBodies[0].shape.radius = -3;
         }},
        {"null body", [](XJMatchModel& m) { m.bodies.push_back(nullptr); }},
    };
    for (const auto& c : cases) {
        auto m = validModel();
        c.spoil(m);
        why.clear();
        EXPECT_FALSE(XJPeerModelCheck::check(m, &why)) << c.name;
        EXPECT_FALSE(why.empty()) << c.name;
    }
}

}  // namespace
