// The check a received model passes before it is played: a model that would make Box2D abort, the
// match misbehave or wait for ever, the game look up unknown resources, or its hoop or balls stand
// where nobody can play them is refused with a reason; every field and challenge of the game's own
// catalogue passes, as built and as a peer receives it.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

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
    hoop.x = 330;
    hoop.y = 420;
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

XJStaticBodyModel& hoopOf(XJMatchModel& m) {
    for (auto& s : m.staticBodies) {
        if (s.key == "SBBasketHoop") return s;
    }
    ADD_FAILURE() << "no hoop";
    return m.staticBodies.front();
}

void moveHoop(XJMatchModel& m, float x, float y) {
    hoopOf(m).x = x;
    hoopOf(m).y = y;
}

void setHoopMoving(XJMatchModel& m, float travelX, float travelY) {
    m.field.hoopInMotion = true;
    m.field.timeH = 6;
    m.field.timeV = 4;
    m.field.delay = 1;
    m.field.maxIncreaseX = travelX;
    m.field.maxIncreaseY = travelY;
}

// The court is 1500 x 750 layout points; the aim marker stands 100 left of and 100 above the finger,
// so it covers x 0 .. 1400 and y 100 .. 750 of the court. The hoop stands there, a moving one over
// all its travel, and the balls appear on the court: anything else runs a match nobody can play.
TEST(XJPeerModelCheck, RefusesAHoopOutOfReachOrBallsOffTheCourt) {
    matchtest::ScopedSearchPaths paths({matchtest::resDir()});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::function<void(XJMatchModel&)> change;
        bool playable;
    };
    const Case cases[] = {
        // Within every range of the game's numbers, but the ball appears off the court.
        {"hoop at (2250, 1125)", [](XJMatchModel& m) { moveHoop(m, 2250, 1125); }, false},
        {"hoop at (-750, -375)", [](XJMatchModel& m) { moveHoop(m, -750, -375); }, false},
        {"hoop right of the marker's reach", [](XJMatchModel& m) { moveHoop(m, 1401, 420); }, false},
        {"hoop left of the court", [](XJMatchModel& m) { moveHoop(m, -1, 420); }, false},
        {"hoop under the marker's reach", [](XJMatchModel& m) { moveHoop(m, 330, 99); }, false},
        {"hoop above the court", [](XJMatchModel& m) { moveHoop(m, 330, 751); }, false},
        {"hoop not a number", [&](XJMatchModel& m) { moveHoop(m, nan, 420); }, false},
        {"a second hoop out of reach",
         [](XJMatchModel& m) {
             m.staticBodies.push_back(hoopOf(m));
             m.staticBodies.back().x = 2250;
         },
         false},
        {"moving hoop travelling right out of reach",
         [](XJMatchModel& m) {
             moveHoop(m, 1300, 420);
             setHoopMoving(m, 101, 0);
         },
         false},
        {"moving hoop travelling up off the court",
         [](XJMatchModel& m) {
             moveHoop(m, 330, 700);
             setHoopMoving(m, 0, 51);
         },
         false},
        {"throwing area off the right of the court",
         [](XJMatchModel& m) {
             m.field.spawnAreas = {{{1460, 400}, {1501, 220}}};
         },
         false},
        {"throwing area under the court",
         [](XJMatchModel& m) {
             m.field.spawnAreas = {{{600, 400}, {1200, -1}}};
         },
         false},
        {"throwing area above the court",
         [](XJMatchModel& m) {
             m.field.spawnAreas = {{{600, 751}, {1200, 240}}};
         },
         false},
        {"second throwing area off the court",
         [](XJMatchModel& m) {
             m.field.spawnAreas = {{{600, 400}, {1200, 240}}, {{-10, 400}, {1200, 240}}};
         },
         false},
        {"throwing area of one corner",
         [](XJMatchModel& m) {
             m.field.spawnAreas = {{{600, 400}}};
         },
         false},
        {"throwing area not a number",
         [&](XJMatchModel& m) {
             m.field.spawnAreas = {{{600, nan}, {1200, 240}}};
         },
         false},
        // Just inside.
        {"hoop at the marker's bottom left", [](XJMatchModel& m) { moveHoop(m, 0, 100); }, true},
        {"hoop at the marker's bottom right", [](XJMatchModel& m) { moveHoop(m, 1400, 100); }, true},
        {"hoop at the court's top left", [](XJMatchModel& m) { moveHoop(m, 0, 750); }, true},
        {"hoop at the court's top, the marker's right", [](XJMatchModel& m) { moveHoop(m, 1400, 750); }, true},
        {"moving hoop travelling to the corner of reach",
         [](XJMatchModel& m) {
             moveHoop(m, 1260, 640);
             setHoopMoving(m, 140, 110);
         },
         true},
        {"a standing hoop's travel is no matter",
         [](XJMatchModel& m) {
             moveHoop(m, 1300, 700);
             m.field.maxIncreaseX = 500;
             m.field.maxIncreaseY = 500;
         },
         true},
        {"throwing area over the whole court",
         [](XJMatchModel& m) {
             m.field.spawnAreas = {{{0, 750}, {1500, 0}}};
         },
         true},
        {"two throwing areas on the court",
         [](XJMatchModel& m) {
             m.field.spawnAreas = {{{700, 380}, {1250, 240}}, {{1000, 420}, {1450, 260}}};
         },
         true},
    };
    for (const auto& c : cases) {
        auto m = validModel();
        c.change(m);
        std::string why;
        EXPECT_EQ(XJPeerModelCheck::check(m, &why), c.playable) << c.name << ": " << why;
        if (!c.playable) {
            EXPECT_FALSE(why.empty()) << c.name;
        }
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
            // As a peer receives it: without the throwing areas and the hoop's motion, which the
            // model's text does not carry.
            XJMatchModel received;
            rapidjson::Document text(rapidjson::kObjectType);
            context->model.toJson(text, text.GetAllocator());
            ASSERT_TRUE(received.fromJson(text)) << item->key;
            ASSERT_TRUE(received.field.spawnAreas.empty());
            std::string why;
            EXPECT_TRUE(XJPeerModelCheck::check(received, &why)) << item->key << " as received: " << why;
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
