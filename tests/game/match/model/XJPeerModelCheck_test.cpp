// The check a received model passes before it is played: a model that would make Box2D abort, the
// match misbehave or wait for ever, or the game look up unknown resources is refused with a reason;
// every field and challenge of the game's own catalogue passes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "game/match/model/XJGameConfiguration.h"
#include "game/match/model/XJGameItemCatalog.h"
#include "game/match/model/XJPeerModelCheck.h"
#include "game/match/world/XJGameContext.h"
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
    XJSensorModel sensor;
    sensor.key = "SBasketS01";
    sensor.points = {{1200, 400}, {1260, 400}};
    m.sensors.push_back(sensor);
    XJStaticBodyModel hoop;
    hoop.key = "SBBasketHoop";
    hoop.shape.radius = 4;
    m.staticBodies.push_back(hoop);
    m.field.maxTime = 90;
    m.field.bonusTime = 15;
    m.bodies.push_back(std::make_shared<XJBodyModel>(XJGameItemCatalog::getBalls().front()->body));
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
        {"too many edge points",
         [](XJMatchModel& m) {
             m.edges[0].points.clear();
             for (std::size_t i = 0; i <= XJPeerModelCheck::kMaxPoints; ++i)
                 m.edges[0].points.push_back({10.0f * i, 0});
         }},
        {"inf edge point", [&](XJMatchModel& m) { m.edges[0].points[0].y = inf; }},
        {"negative radius", [](XJMatchModel& m) { m.staticBodies[0].shape.radius = -3; }},
        {"null body", [](XJMatchModel& m) { m.bodies.push_back(nullptr); }},
        // A ball that lives for ever keeps an online match waiting for balls in flight for ever.
        {"huge ball life time", [](XJMatchModel& m) { m.field.ballLifeTime = 1e30f; }},
        {"ball life time 0", [](XJMatchModel& m) { m.field.ballLifeTime = 0; }},
        {"negative ball life time", [](XJMatchModel& m) { m.field.ballLifeTime = -4; }},
        {"max time a day", [](XJMatchModel& m) { m.field.maxTime = 86400; }},
        {"max time negative", [](XJMatchModel& m) { m.field.maxTime = -1; }},
        {"bonus time an hour", [](XJMatchModel& m) { m.field.bonusTime = 3600; }},
        {"bonus time negative", [](XJMatchModel& m) { m.field.bonusTime = -15; }},
        {"field type 4", [](XJMatchModel& m) { m.field.type = 4; }},
        {"field type -1", [](XJMatchModel& m) { m.field.type = -1; }},
        {"no hoop", [](XJMatchModel& m) { m.staticBodies.clear(); }},
        {"hoop renamed", [](XJMatchModel& m) { m.staticBodies[0].key = "SBBasketHoop2"; }},
        {"edge of one point", [](XJMatchModel& m) { m.edges[0].points.resize(1); }},
        {"edge with a repeated point",
         [](XJMatchModel& m) {
             m.edges[0].points = {{0, 0}, {700, 0}, {700, 0}, {1500, 0}};
         }},
        {"edge shorter than the slop",
         [](XJMatchModel& m) {
             m.edges[0].points = {{0, 0}, {0.1f, 0}};
         }},
        {"sensor of no length",
         [](XJMatchModel& m) {
             m.sensors[0].points = {{1200, 400}, {1200, 400}};
         }},
        {"sensor of one point", [](XJMatchModel& m) { m.sensors[0].points.resize(1); }},
        {"ball twice as dense", [](XJMatchModel& m) { m.bodies[0]->density *= 2; }},
        {"ball bouncier", [](XJMatchModel& m) { m.bodies[0]->restitution = 5; }},
        {"ball frictionless", [](XJMatchModel& m) { m.bodies[0]->friction = 0; }},
        {"ball huge", [](XJMatchModel& m) { m.bodies[0]->shape.radius = 300; }},
        {"ball scaled", [](XJMatchModel& m) { m.bodies[0]->scale = 8; }},
        {"ball of another picture", [](XJMatchModel& m) { m.bodies[0]->image = "banana.png"; }},
        // Finite but absurd: each made throws of NaN, frozen physics or a world with no hoop.
        {"ptm 0.5", [](XJMatchModel& m) { m.ptm = 0.5f; }},
        {"ptm 0.001", [](XJMatchModel& m) { m.ptm = 0.001f; }},
        {"ptm 0.999", [](XJMatchModel& m) { m.ptm = 0.999f; }},
        {"ptm 1.5", [](XJMatchModel& m) { m.ptm = 1.5f; }},
        {"ptm 113.5", [](XJMatchModel& m) { m.ptm = 113.5f; }},
        {"ptm 3e38", [](XJMatchModel& m) { m.ptm = 3e38f; }},
        {"timestep 1e-30", [](XJMatchModel& m) { m.timestep = 1e-30f; }},
        {"max simulation negative", [](XJMatchModel& m) { m.maxSimulation = -1; }},
        {"max simulation 3e38", [](XJMatchModel& m) { m.maxSimulation = 3e38f; }},
        {"gravity -3e38", [](XJMatchModel& m) { m.field.gravity = -3e38f; }},
        {"gravity -0.001", [](XJMatchModel& m) { m.field.gravity = -0.001f; }},
        {"hoop at +3e38", [](XJMatchModel& m) { m.staticBodies[0].x = 3e38f; }},
        {"hoop at -3e38", [](XJMatchModel& m) { m.staticBodies[0].y = -3e38f; }},
        {"hoop of radius 1e30", [](XJMatchModel& m) { m.staticBodies[0].shape.radius = 1e30f; }},
        {"hoop restitution 1e9", [](XJMatchModel& m) { m.staticBodies[0].restitution = 1e9f; }},
        {"edge at 3e38", [](XJMatchModel& m) { m.edges[0].points[1].x = 3e38f; }},
        {"sensor at -3e38", [](XJMatchModel& m) { m.sensors[0].points[0].y = -3e38f; }},
        {"obstacle at 3e38", [](XJMatchModel& m) { m.obstacles[0].x = 3e38f; }},
        {"obstacle heading to 3e38", [](XJMatchModel& m) { m.obstacles[0].finalY = 3e38f; }},
        {"obstacle vertex at 1e30",
         [](XJMatchModel& m) {
             m.obstacles[0].shape.vertices = {{0, 0}, {1e30f, 0}, {1e30f, 1e30f}};
         }},
        {"obstacle impulse 3e38", [](XJMatchModel& m) { m.obstacles[0].impulse = 3e38f; }},
        {"obstacle spinning 1e9", [](XJMatchModel& m) { m.obstacles[0].angularVelocity = 1e9f; }},
        {"obstacle rotation 1e30", [](XJMatchModel& m) { m.obstacles[0].rotation = 1e30f; }},
        {"obstacle duration 1e-30", [](XJMatchModel& m) { m.obstacles[0].duration = 1e-30f; }},
        {"obstacle duration a day", [](XJMatchModel& m) { m.obstacles[0].duration = 86400; }},
        {"obstacle delay negative", [](XJMatchModel& m) { m.obstacles[0].delay = -5; }},
        {"obstacle scale 1e20", [](XJMatchModel& m) { m.obstacles[0].scale = 1e20f; }},
        {"64 moving obstacles of 1e-30 s",
         [](XJMatchModel& m) {
             m.obstacles[0].isMoving = true;
             m.obstacles[0].duration = 1e-30f;
             m.obstacles.resize(64, m.obstacles[0]);
         }},
        {"25 obstacles", [](XJMatchModel& m) { m.obstacles.resize(25, m.obstacles[0]); }},
        {"force 3e38",
         [](XJMatchModel& m) {
             XJForceModel force;
             force.key = "storm";
             force.forceX = 3e38f;
             force.shape.width = 100;
             force.shape.height = 100;
             m.forces.push_back(force);
         }},
        {"force placed at -3e38",
         [](XJMatchModel& m) {
             XJForceModel force;
             force.key = "storm";
             force.x = -3e38f;
             m.forces.push_back(force);
         }},
        {"hoop sweep of 1e-30 s",
         [](XJMatchModel& m) {
             m.field.hoopInMotion = true;
             m.field.timeH = 1e-30f;
             m.field.timeV = 4;
         }},
        {"hoop travel 3e38", [](XJMatchModel& m) { m.field.maxIncreaseX = 3e38f; }},
        {"hoop delay negative", [](XJMatchModel& m) { m.field.delay = -1; }},
        {"spawn area at 3e38",
         [](XJMatchModel& m) {
             m.field.spawnAreas = {{{3e38f, 0}, {3e38f, 10}}};
         }},
        {"100 balls an attempt", [](XJMatchModel& m) { m.field.ballsPerAttempt = 100; }},
        {"no ball an attempt", [](XJMatchModel& m) { m.field.ballsPerAttempt = 0; }},
    };
    for (const auto& c : cases) {
        auto m = validModel();
        c.spoil(m);
        why.clear();
        EXPECT_FALSE(XJPeerModelCheck::check(m, &why)) << c.name;
        EXPECT_FALSE(why.empty()) << c.name;
    }
}

TEST(XJPeerModelCheck, EveryFieldAndChallengeOfTheGameWithEachBallPasses) {
    matchtest::ScopedSearchPaths paths({matchtest::resDir()});
    int checked = 0;
    for (const auto* list : {&XJGameItemCatalog::getFields(), &XJGameItemCatalog::getChallenges()}) {
        for (const auto& item : *list) {
            XJGameConfiguration config;
            config.fieldItem = item;
            auto context = config.createGameContext();
            ASSERT_NE(context, nullptr) << item->key;
            for (const auto& ball : XJGameItemCatalog::getBalls()) {
                context->model.bodies = {std::make_shared<XJBodyModel>(ball->body)};
                std::string why;
                EXPECT_TRUE(XJPeerModelCheck::check(context->model, &why))
                    << item->key << " " << ball->image << ": " << why;
                EXPECT_TRUE(XJPeerModelCheck::checkBall(ball->body));
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 20);
}

TEST(XJPeerModelCheck, AHandshakesBallMustBeOneOfTheGames) {
    matchtest::ScopedSearchPaths paths({matchtest::resDir()});
    XJBodyModel ball = XJGameItemCatalog::getBalls()[4]->body;  // the bouncy basketball
    EXPECT_TRUE(XJPeerModelCheck::checkBall(ball));
    // The bouncy basketball with the 8-ball's grip is no ball of the game.
    ball.friction = XJGameItemCatalog::getBalls()[5]->body.friction;
    std::string why;
    EXPECT_FALSE(XJPeerModelCheck::checkBall(ball, &why));
    EXPECT_FALSE(why.empty());
    EXPECT_FALSE(XJPeerModelCheck::checkBall(XJBodyModel{})) << "a default body is no ball of the game";
}

}  // namespace
