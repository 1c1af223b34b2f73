// The check a received model passes before it is played: a model that would make Box2D abort, the
// match misbehave or wait for ever, the game look up unknown resources, or its hoop or balls stand
// where nobody can play them is refused with a reason; so is any model the game itself could not
// have built for the field it names. Every field and challenge of the game's own catalogue passes,
// as built and as a peer sends it.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>

#include "game/match/model/XJGameConfiguration.h"
#include "game/match/model/XJGameItemCatalog.h"
#include "game/match/model/XJPeerModelCheck.h"
#include "game/match/support/XJUtilities.h"
#include "game/match/world/XJGameContext.h"
#include "tests/game/match/MatchTestResources.h"

namespace {

using Catalogue = XJGameItemCatalog;

std::shared_ptr<XJGameItemField> catalogueItem(const std::string& key) {
    // The fields are searched first, then the challenges, and the first item whose key matches is
    // returned.
    for (const auto* list : {&Catalogue::getFields(), &Catalogue::getChallenges()}) {
        for (const auto& item : *list) {
            if (item->key == key) return item;
        }
    }
    // The failure is non-fatal and null is returned, which builtModel then hands to the
    // configuration as the field item.
    ADD_FAILURE() << "no catalogue item " << key;
    return nullptr;
}

// The model as a peer's handshake carries it: written as text and read back.
XJMatchModel asSent(const XJMatchModel& model) {
    rapidjson::Document written(rapidjson::kObjectType);
    model.toJson(written, written.GetAllocator());
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    written.Accept(writer);
    // The text is parsed with rapidjson directly. A parse or read failure is flagged, but the
    // received model is still returned so the check under test gets to see it.
    rapidjson::Document parsed;
    parsed.Parse(text.GetString(), text.GetSize());
    XJMatchModel received;
    EXPECT_FALSE(parsed.HasParseError());
    EXPECT_TRUE(received.fromJson(parsed));
    return received;
}

// The model the game builds for a field or challenge, as the menus configure it: the meteor
// challenge brings its meteorites.
XJMatchModel builtModel(const std::string& key) {
    // Only the meteor challenge adds obstacles; every other key builds with the configuration's
    // defaults.
    XJGameConfiguration config;
    config.fieldItem = catalogueItem(key);
    if (key == Catalogue::kMeteorChallenge) {
        config.extraObstacles = true;
        // The meteor challenge's kind only: another test of the process may have added others to
        // the list, which the game never does.
        for (const auto& meteorite :
             Catalogue::getObstacles(Catalogue::kMeteorChallengeKind, Catalogue::kMeteorChallengeCount)) {
            if (meteorite->kind == Catalogue::kMeteorChallengeKind) config.obstacleItems.push_back(meteorite);
        }
    }
    // A null context is flagged and an empty model is returned instead, which the checks that
    // follow are then expected to refuse.
    auto context = config.createGameContext();
    EXPECT_NE(context, nullptr) << key;
    return context ? context->model : XJMatchModel{};
}

// Tests start from what a peer actually receives. The later catalogue test shows that this carries
// no throwing areas and no hoop motion.
XJMatchModel sentModel(const std::string& key) { return asSent(builtModel(key)); }

// A challenge with an obstacle of each kind: a wall first, with its polygon.
XJMatchModel validModel() { return sentModel("level_04"); }

TEST(XJPeerModelCheck, RefusesModelsThatCannotBePlayed) {
    // The test resource directory stays on the search path for this scope; the checks on image
    // names and field layouts look resources up.
    matchtest::ScopedSearchPaths paths({matchtest::resDir()});
    std::string why;
    // The valid model must pass first, so that each refusal below comes from its one spoil. The
    // cases index obstacles[0], edges[0], sensors[0] and staticBodies[0], so level_04 must keep at
    // least one of each.
    ASSERT_TRUE(XJPeerModelCheck::check(validModel(), &why)) << why;

    // NaN and infinity cannot travel as JSON text, so cases using them exercise check on the
    // in-memory model only.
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
             // Nine points evenly spread on a circle of radius 100 make a convex polygon, so only
             // the count is wrong. Point 0 is (100, 0); point 1, at angle 2π/9 ≈ 0.698, is about
             // (76.6, 64.3).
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
             // (20, 20) lies inside the triangle of the other three points, so the outline turns
             // inward at that corner.
             m.obstacles[0].shape.vertices = {{0, 0}, {100, 0}, {20, 20}, {0, 100}};
         }},
        {"collinear",
         [](XJMatchModel& m) {
             // Three points on y = 0 enclose no area.
             m.obstacles[0].shape.vertices = {{0, 0}, {50, 0}, {100, 0}};
         }},
        {"NaN vertex", [&](XJMatchModel& m) { m.obstacles[0].shape.vertices[1].x = nan; }},
        {"NaN position", [&](XJMatchModel& m) { m.obstacles[0].x = nan; }},
        {"too many obstacles",
         [](XJMatchModel& m) { m.obstacles.resize(XJPeerModelCheck::kMaxListSize + 1, m.obstacles[0]); }},
        {"too many edge points",
         [](XJMatchModel& m) {
             // i runs from 0 to kMaxPoints inclusive, giving kMaxPoints + 1 points 10 apart: one
             // over the limit.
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
             // The repeated point makes the segment between the second and third points zero
             // length.
             m.edges[0].points = {{0, 0}, {700, 0}, {700, 0}, {1500, 0}};
         }},
        {"edge shorter than the slop",
         [](XJMatchModel& m) {
             // The edge is 0.1 layout points long.
             m.edges[0].points = {{0, 0}, {0.1f, 0}};
         }},
        {"sensor of no length",
         [](XJMatchModel& m) {
             // Both ends coincide, so the sensor has no length.
             m.sensors[0].points = {{1200, 400}, {1200, 400}};
         }},
        {"sensor of one point", [](XJMatchModel& m) { m.sensors[0].points.resize(1); }},
        // The game's models carry no body: its balls travel with the players.
        {"a ball of the game among the bodies",
         [](XJMatchModel& m) { m.bodies.push_back(std::make_shared<XJBodyModel>(Catalogue::getBalls()[0]->body)); }},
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
             // Each coordinate is finite, but the triangle is far larger than any court.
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
             // Every copy moves with a duration near zero, as a crowd of such obstacles.
             m.obstacles[0].isMoving = true;
             m.obstacles[0].duration = 1e-30f;
             m.obstacles.resize(64, m.obstacles[0]);
         }},
        {"25 obstacles", [](XJMatchModel& m) { m.obstacles.resize(25, m.obstacles[0]); }},
        {"force 3e38",
         [](XJMatchModel& m) {
             // The push is finite but enormous, spread over a 100 by 100 box.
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
             // The hoop is set moving with a horizontal sweep that takes 1e-30 s.
             m.field.hoopInMotion = true;
             m.field.timeH = 1e-30f;
             m.field.timeV = 4;
         }},
        {"hoop travel 3e38", [](XJMatchModel& m) { m.field.maxIncreaseX = 3e38f; }},
        {"hoop delay negative", [](XJMatchModel& m) { m.field.delay = -1; }},
        {"spawn area at 3e38",
         [](XJMatchModel& m) {
             // A spawn area is a list of corners; this one has both corners at x 3e38.
             m.field.spawnAreas = {{{3e38f, 0}, {3e38f, 10}}};
         }},
        {"100 balls an attempt", [](XJMatchModel& m) { m.field.ballsPerAttempt = 100; }},
        {"no ball an attempt", [](XJMatchModel& m) { m.field.ballsPerAttempt = 0; }},
    };
    // Each case spoils a fresh copy of the valid model. why is cleared so a reason left over from
    // an earlier case cannot satisfy the non-empty check.
    for (const auto& c : cases) {
        auto m = validModel();
        c.spoil(m);
        why.clear();
        EXPECT_FALSE(XJPeerModelCheck::check(m, &why)) << c.name;
        EXPECT_FALSE(why.empty()) << c.name;
    }
}

// The body keyed "SBBasketHoop" is returned by reference, so changes made through it land in m.
// Without one, a failure is recorded and the first static body is returned.
XJStaticBodyModel& hoopOf(XJMatchModel& m) {
    for (auto& s : m.staticBodies) {
        if (s.key == "SBBasketHoop") return s;
    }
    ADD_FAILURE() << "no hoop";
    return m.staticBodies.front();
}

void moveHoop(XJMatchModel& m, float x, float y) {
    // The hoop is looked up twice, and both lookups find the same body.
    hoopOf(m).x = x;
    hoopOf(m).y = y;
}

void setHoopMoving(XJMatchModel& m, float travelX, float travelY) {
    // Motion is switched on with sweeps of 6 and 4 s and a 1 s delay. The travel arguments give
    // how far the hoop moves from where it stands along x and y.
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
// A hoop within reach is still refused where its field does not have it.
TEST(XJPeerModelCheck, RefusesAHoopOutOfReachOrBallsOffTheCourt) {
    matchtest::ScopedSearchPaths paths({matchtest::resDir()});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::function<void(XJMatchModel&)> change;
        bool playable;
    };
    // The first eleven cases are out of reach or off the court. The four after them sit exactly on
    // corners of reach, which are refused only because level_04 places its hoop elsewhere. The
    // last three must pass.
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
             // 1300 plus a travel of 101 reaches 1401, one past the marker's right edge at 1400.
             moveHoop(m, 1300, 420);
             setHoopMoving(m, 101, 0);
         },
         false},
        {"moving hoop travelling up off the court",
         [](XJMatchModel& m) {
             // 700 plus a travel of 51 reaches 751, one above the court's top at 750.
             moveHoop(m, 330, 700);
             setHoopMoving(m, 0, 51);
         },
         false},
        {"throwing area off the right of the court",
         [](XJMatchModel& m) {
             // The area's corners are (1460, 400) and (1501, 220); x 1501 is past the court's
             // width of 1500.
             m.field.spawnAreas = {{{1460, 400}, {1501, 220}}};
         },
         false},
        {"throwing area under the court",
         [](XJMatchModel& m) {
             // y -1 is one below the court's floor.
             m.field.spawnAreas = {{{600, 400}, {1200, -1}}};
         },
         false},
        {"throwing area above the court",
         [](XJMatchModel& m) {
             // y 751 is one above the court's top.
             m.field.spawnAreas = {{{600, 751}, {1200, 240}}};
         },
         false},
        {"second throwing area off the court",
         [](XJMatchModel& m) {
             // The first area is on the court; the second starts at x -10.
             m.field.spawnAreas = {{{600, 400}, {1200, 240}}, {{-10, 400}, {1200, 240}}};
         },
         false},
        {"throwing area of one corner",
         [](XJMatchModel& m) {
             // A single corner spans no area.
             m.field.spawnAreas = {{{600, 400}}};
         },
         false},
        {"throwing area not a number",
         [&](XJMatchModel& m) {
             m.field.spawnAreas = {{{600, nan}, {1200, 240}}};
         },
         false},
        // Just inside the reach, but not where the field has its hoop.
        {"hoop at the marker's bottom left", [](XJMatchModel& m) { moveHoop(m, 0, 100); }, false},
        {"hoop at the marker's bottom right", [](XJMatchModel& m) { moveHoop(m, 1400, 100); }, false},
        {"hoop at the court's top left", [](XJMatchModel& m) { moveHoop(m, 0, 750); }, false},
        {"hoop at the court's top, the marker's right", [](XJMatchModel& m) { moveHoop(m, 1400, 750); }, false},
        {"moving hoop travelling to the corner of reach",
         [](XJMatchModel& m) {
             // 1260 + 140 = 1400 and 640 + 110 = 750: the travel ends exactly at the corner of
             // reach. It is still refused because the field's hoop does not move there.
             moveHoop(m, 1260, 640);
             setHoopMoving(m, 140, 110);
         },
         false},
        {"a standing hoop's travel is no matter",
         [](XJMatchModel& m) {
             // hoopInMotion stays false, so even a travel of 500 along each axis leaves the model
             // playable.
             m.field.maxIncreaseX = 500;
             m.field.maxIncreaseY = 500;
         },
         true},
        {"throwing area over the whole court",
         [](XJMatchModel& m) {
             // An area from (0, 750) to (1500, 0) covers the whole court and is accepted.
             m.field.spawnAreas = {{{0, 750}, {1500, 0}}};
         },
         true},
        {"two throwing areas on the court",
         [](XJMatchModel& m) {
             m.field.spawnAreas = {{{700, 380}, {1250, 240}}, {{1000, 420}, {1450, 260}}};
         },
         true},
    };
    // Playable cases only have to pass, while every refusal must also give a reason. why is fresh
    // for each case.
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

// Every field and challenge, as the game builds it and as a peer sends it, over several draws of
// what the game leaves to chance (the storm's strength, the meteorites, which a process draws once:
// those of other processes are drawn here by hand, as the catalogue draws them).
TEST(XJPeerModelCheck, EveryFieldAndChallengeOfTheGameWithEachBallPasses) {
    matchtest::ScopedSearchPaths paths({matchtest::resDir()});
    int checked = 0;
    // Each seed restarts std::rand, so the storm and meteorite draws differ between the five
    // passes but repeat from run to run.
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
        std::srand(seed);
        for (const auto* list : {&Catalogue::getFields(), &Catalogue::getChallenges()}) {
            for (const auto& item : *list) {
                SCOPED_TRACE(item->key + " draw " + std::to_string(seed));
                XJMatchModel built = builtModel(item->key);
                if (item->key == Catalogue::kMeteorChallenge) {
                    auto& meteorites = built.obstacles;
                    // The meteorites are the last kMeteorChallengeCount obstacles, and first is
                    // the index of the first one. The obstacles before it are the challenge's own.
                    const std::size_t first = meteorites.size() - Catalogue::kMeteorChallengeCount;
                    for (std::size_t i = first; i < meteorites.size(); ++i) {
                        // The draw is replayed in the catalogue's order: whether the second
                        // picture is used and its scale, a start x truncated to a whole point, a
                        // height, a delay, a spin whose sign is drawn on its own, and a drift
                        // duration.
                        const bool scaled = std::rand() % 2 == 1;
                        const float scale =
                            XJUtilities::randomFloat(Catalogue::kMeteoriteScaleLow, Catalogue::kMeteoriteScaleHigh);
                        XJObstacleModel drawn = Catalogue::makeMeteorite(static_cast<int>(i - first),
                                                                         Catalogue::kMeteorChallengeKind, scaled, scale)
                                                    ->obstacle;
                        drawn.x =
                            std::trunc(XJUtilities::randomFloat(Catalogue::kMeteoriteLeft, Catalogue::kMeteoriteRight));
                        // Any window's: the tallest shows the whole court, 750 high.
                        drawn.y = static_cast<float>(std::rand() % 713);
                        // The delay is kMeteoriteDelayLow plus 0 to 9. The draw test below takes
                        // delays 1 and 10 and refuses 0 and 11.
                        drawn.delay = static_cast<float>(Catalogue::kMeteoriteDelayLow + std::rand() % 10);
                        drawn.angularVelocity =
                            XJUtilities::randomFloat(Catalogue::kMeteoriteSpinLow, Catalogue::kMeteoriteSpinHigh) *
                            (std::rand() % 2 == 1 ? 1.0f : -1.0f);
                        drawn.duration =
                            XJUtilities::randomFloat(Catalogue::kMeteoriteDriftLow, Catalogue::kMeteoriteDriftHigh);
                        meteorites[i] = drawn;
                    }
                }
                std::string why;
                // The model must pass as built, before it travels as text, and again after.
                EXPECT_TRUE(XJPeerModelCheck::check(built, &why)) << "as built: " << why;
                // As a peer receives it: without the throwing areas and the hoop's motion, which the
                // model's text does not carry.
                const XJMatchModel received = asSent(built);
                EXPECT_TRUE(received.field.spawnAreas.empty());
                EXPECT_TRUE(XJPeerModelCheck::check(received, &why)) << "as received: " << why;
                ++checked;
            }
        }
    }
    // Balls travel with the players rather than in the model, so each catalogue ball is checked on
    // its own.
    for (const auto& ball : Catalogue::getBalls()) EXPECT_TRUE(XJPeerModelCheck::checkBall(ball->body)) << ball->image;
    // More than 100 passes over five seeds means more than 20 fields and challenges a pass on
    // average, so the catalogue lists cannot have come back empty.
    EXPECT_GT(checked, 5 * 20);
}

// The three kinds of model the issue found accepted, and more of the same: within every range of the
// game's numbers, but not what the game builds for the field named.
TEST(XJPeerModelCheck, RefusesAModelTheGameCouldNotHaveBuiltNamingWhatDiffers) {
    matchtest::ScopedSearchPaths paths({matchtest::resDir()});
    struct Case {
        const char* name;
        const char* field;
        std::function<void(XJMatchModel&)> spoil;
        const char* differs;  // the member the refusal names
    };
    // rim reads the hoop's position afresh each time it is called, so it follows any earlier
    // change to the hoop.
    const auto rim = [](XJMatchModel& m) { return dk::Vec2(hoopOf(m).x, hoopOf(m).y); };
    const Case cases[] = {
        // The rim's front point on the court's edge: the backboard and the rest of the rim off it.
        {"the hoop at x = 0", "mp_classic", [](XJMatchModel& m) { hoopOf(m).x = 0; }, "sBodies[0].dx"},
        // A normal-looking hoop where nothing can score.
        {"the basket's sensors 1,500 points away", "mp_classic",
         [](XJMatchModel& m) {
             // Only the two basket sensors are shifted 1500 points right. The reason names
             // sensors[0], the first entry that differs.
             for (auto& sensor : m.sensors) {
                 if (sensor.key != "SBasketS01" && sensor.key != "SBasketS02") continue;
                 for (auto& p : sensor.points) p.x += 1500;
             }
         },
         "sensors[0].p[0]"},
        {"an invisible edge laid across the rim", "mp_classic",
         [&](XJMatchModel& m) {
             XJEdgeModel lid;
             // The lid runs from 70 left to 8 right of the rim, 8 above it. It has no key and is
             // added as a fourth edge.
             lid.points = {rim(m) + dk::Vec2(-70, 8), rim(m) + dk::Vec2(8, 8)};
             m.edges.push_back(lid);
         },
         "edges (4 elements where the game has 3)"},
        // What the game's own hoop placement keeps on the visible court of a narrower window.
        {"the hoop at the right of the marker's reach", "mp_classic", [](XJMatchModel& m) { hoopOf(m).x = 1400; },
         "sBodies[0].dx"},
        {"the hoop a point higher", "mp_classic", [](XJMatchModel& m) { hoopOf(m).y += 1; }, "sBodies[0].dy"},
        {"a rim twice as thick", "mp_classic", [](XJMatchModel& m) { hoopOf(m).shape.radius *= 2; },
         "sBodies[0].shape.cr"},
        {"the backboard moved", "mp_classic", [](XJMatchModel& m) { m.edges[1].points[0].x += 10; }, "edges[1].p[0]"},
        {"the forbidden sensor gone", "mp_classic", [](XJMatchModel& m) { m.sensors.pop_back(); },
         "sensors (2 elements where the game has 3)"},
        {"a second hoop", "mp_classic", [](XJMatchModel& m) { m.staticBodies.push_back(hoopOf(m)); },
         "sBodies (3 elements where the game has 2)"},
        {"a wall the field does not have", "mp_classic",
         [](XJMatchModel& m) { m.obstacles.push_back(validModel().obstacles[0]); },
         "kBodies (1 elements where the game has 0)"},
        {"a spring twice as strong", "level_04", [](XJMatchModel& m) { m.obstacles[2].impulse *= 2; },
         "kBodies[2].imp"},
        {"a wall moved", "level_04", [](XJMatchModel& m) { m.obstacles[0].x += 1; }, "kBodies[0].px"},
        {"a ball of the game among the bodies", "mp_classic",
         [](XJMatchModel& m) { m.bodies.push_back(std::make_shared<XJBodyModel>(Catalogue::getBalls()[0]->body)); },
         "bodies (1 elements where the game has 0)"},
        {"lighter gravity", "mp_classic", [](XJMatchModel& m) { m.field.gravity = -9.0f; }, "field.gravity"},
        {"a longer match", "mp_classic", [](XJMatchModel& m) { m.field.maxTime = 90; }, "field.maTime"},
        {"another bonus time", "mp_classic", [](XJMatchModel& m) { m.field.bonusTime = 15; }, "field.btSec"},
        {"a ball that lives longer", "mp_classic", [](XJMatchModel& m) { m.field.ballLifeTime = 5; },
         "the ball life time"},
        {"the storm's field type", "mp_classic", [](XJMatchModel& m) { m.field.type = XJFieldModel::storm; },
         "field.fType"},
        {"a changing wind without a storm", "mp_classic", [](XJMatchModel& m) { m.field.changingForces = true; },
         "field.cfo"},
        {"another picture", "mp_classic", [](XJMatchModel& m) { m.field.image = "fld_classic.png"; }, "field.img"},
        {"a definition more", "mp_classic", [](XJMatchModel& m) { m.definitions["played"] = "peer"; },
         "definitions.played"},
        {"a coarser physics step", "mp_classic", [](XJMatchModel& m) { m.timestep = 0.03f; }, "timestep"},
        {"the classic field's name on this layout", "mp_classic", [](XJMatchModel& m) { m.field.key = "classic"; },
         "definitions.field"},
        {"a storm three times as strong", "storm", [](XJMatchModel& m) { m.forces[0].forceX *= 3; }, "forces[0].fx"},
        {"a storm the other way", "storm", [](XJMatchModel& m) { m.forces[0].forceX = -m.forces[0].forceX; },
         "forces[0].fx"},
        {"a storm blowing up", "storm", [](XJMatchModel& m) { m.forces[0].forceY = 1; }, "forces[0].fy"},
        {"a storm on a field without one", "mp_classic", [](XJMatchModel& m) { m.forces = sentModel("storm").forces; },
         "forces (1 elements where the game has 0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the game's own model for the named field as sent, which must pass
        // before the spoil. After the spoil, the reason must begin with the written JSON path
        // (sBodies, kBodies, dx, cr) given in differs.
        XJMatchModel m = sentModel(c.field);
        std::string why;
        ASSERT_TRUE(XJPeerModelCheck::check(m, &why)) << "the game's own: " << why;
        c.spoil(m);
        EXPECT_FALSE(XJPeerModelCheck::check(m, &why));
        // rfind with position 0 can match only at the start, so this checks that why begins with
        // differs.
        EXPECT_EQ(why.rfind(c.differs, 0), 0u) << why;
        // Refused as well once it has travelled as text.
        EXPECT_FALSE(XJPeerModelCheck::check(asSent(m), &why));
    }
}

// The storm's strength and the meteor challenge's meteorites differ from match to match and from
// player to player: any the game draws is taken, one a hair beyond is not.
TEST(XJPeerModelCheck, TakesWhatTheGameDrawsForAMatchOnlyWithinItsDraw) {
    matchtest::ScopedSearchPaths paths({matchtest::resDir()});
    XJGameItemField storm = *catalogueItem("storm");
    // Wind::asWritten loads the storm's force as the layout file gives it, without the factor the
    // game draws, so written is the base push.
    ASSERT_TRUE(Catalogue::loadFieldLayout(storm.field.fileName, storm, Catalogue::Wind::asWritten));
    ASSERT_EQ(storm.forces.size(), 1u);
    const float written = storm.forces[0].forceX;
    ASSERT_GT(written, 0.0f);
    // The weakest is written times the low factor. The strongest is written times the largest
    // value randomFloat can return between the two factors, so the taken range is exactly what the
    // game can draw.
    const float weakest = written * Catalogue::kStormFactorLow;
    const float strongest =
        written * XJUtilities::randomFloatHighest(Catalogue::kStormFactorLow, Catalogue::kStormFactorHigh);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Wind {
        float fx;
        bool taken;
    };
    // nextafter moves one float outside each end, so the range is checked to the last
    // representable value on both sides.
    const Wind winds[] = {{weakest, true},
                          {strongest, true},
                          {written, true},
                          {std::nextafter(weakest, 0.0f), false},
                          {std::nextafter(strongest, inf), false},
                          {0.0f, false},
                          {nan, false}};
    for (const Wind& w : winds) {
        XJMatchModel m = sentModel("storm");
        m.forces[0].forceX = w.fx;
        std::string why;
        // Text carries no NaN: that one is checked as it stands.
        const XJMatchModel sent = std::isfinite(w.fx) ? asSent(m) : m;
        EXPECT_EQ(XJPeerModelCheck::check(sent, &why), w.taken) << "fx " << w.fx << ": " << why;
        // A finite wind that is refused must be blamed on forces[0].fx.
        if (!w.taken && std::isfinite(w.fx)) {
            EXPECT_EQ(why.rfind("forces[0].fx", 0), 0u) << why;
        }
    }

    const XJMatchModel meteors = sentModel(Catalogue::kMeteorChallenge);
    // As in the catalogue test, first indexes the first meteorite.
    const std::size_t first = meteors.obstacles.size() - Catalogue::kMeteorChallengeCount;
    struct Meteorite {
        const char* name;
        std::function<void(XJObstacleModel&)> draw;
        const char* differs;  // empty: taken
    };
    // The obstacle is rebuilt as a meteorite of the second picture at the given scale. Its drawn
    // position, delay, spin and duration are kept, so only picture and scale change.
    const auto scaled = [](XJObstacleModel& o, float scale) {
        const XJObstacleModel drawn = o;
        o = Catalogue::makeMeteorite(0, Catalogue::kMeteorChallengeKind, true, scale)->obstacle;
        o.x = drawn.x;
        o.y = drawn.y;
        o.delay = drawn.delay;
        o.angularVelocity = drawn.angularVelocity;
        o.duration = drawn.duration;
    };
    const Meteorite meteorites[] = {
        {"the leftmost start", [](auto& o) { o.x = Catalogue::kMeteoriteLeft; }, ""},
        {"the rightmost start", [](auto& o) { o.x = Catalogue::kMeteoriteRight; }, ""},
        {"a start right of the draw", [](auto& o) { o.x = Catalogue::kMeteoriteRight + 1; }, ".px"},
        {"a start left of the draw", [](auto& o) { o.x = Catalogue::kMeteoriteLeft - 1; }, ".px"},
        {"a start between whole points", [](auto& o) { o.x = -200.5f; }, ".px"},
        {"on the ground of a flat window", [](auto& o) { o.y = 0; }, ""},
        {"at the top of the draw of the tallest window", [](auto& o) { o.y = 712; }, ""},
        {"above any window's draw", [](auto& o) { o.y = 713; }, ".py"},
        {"the shortest delay", [](auto& o) { o.delay = 1; }, ""},
        {"the longest delay", [](auto& o) { o.delay = 10; }, ""},
        {"no delay", [](auto& o) { o.delay = 0; }, ".dl"},
        {"a delay of 11", [](auto& o) { o.delay = 11; }, ".dl"},
        {"the slowest spin left", [](auto& o) { o.angularVelocity = -0.5f; }, ""},
        {"the fastest spin right", [](auto& o) { o.angularVelocity = 1.5f; }, ""},
        {"no spin", [](auto& o) { o.angularVelocity = 0; }, ".avel"},
        {"spinning twice as fast", [](auto& o) { o.angularVelocity = 3; }, ".avel"},
        {"the quickest drift", [](auto& o) { o.duration = 5; }, ""},
        {"the slowest drift", [](auto& o) { o.duration = 12; }, ""},
        {"a drift of a second", [](auto& o) { o.duration = 1; }, ".dur"},
        {"the smallest of the second picture", [&](auto& o) { scaled(o, Catalogue::kMeteoriteScaleLow); }, ""},
        {"the largest of the second picture",
         [&](auto& o) {
             scaled(o, XJUtilities::randomFloatHighest(Catalogue::kMeteoriteScaleLow, Catalogue::kMeteoriteScaleHigh));
         },
         ""},
        {"the second picture too small", [&](auto& o) { scaled(o, 0.5f); }, ".sc"},
        {"the plain picture scaled", [](auto& o) { o.scale = 0.8f; }, ".sc"},
        {"another picture", [](auto& o) { o.image = "obs_wall.png"; }, ".img"},
        {"a bigger rock than its picture", [](auto& o) { o.shape.radius += 1; }, ".shape"},
        {"bouncier", [](auto& o) { o.restitution = 1; }, ".res"},
        {"another number", [](auto& o) { o.key = "obstacle_m7"; }, ".key"},
        {"a wall", [](auto& o) { o.kind = XJObstacleModel::kindWall; }, ".ty"},
    };
    for (const Meteorite& c : meteorites) {
        SCOPED_TRACE(c.name);
        // Each case copies the sent model and rebuilds the first meteorite with the plain picture
        // at scale 1 and its drawn values, then applies one change. With first 3, a start right of
        // the draw would expect a reason beginning "kBodies[3].px".
        XJMatchModel m = meteors;
        // The first meteorite: the plain picture, unless the case draws the second.
        XJObstacleModel& o = m.obstacles[first];
        const XJObstacleModel drawn = o;
        o = Catalogue::makeMeteorite(0, Catalogue::kMeteorChallengeKind, false, 1.0f)->obstacle;
        o.x = drawn.x;
        o.y = drawn.y;
        o.delay = drawn.delay;
        o.angularVelocity = drawn.angularVelocity;
        o.duration = drawn.duration;
        c.draw(o);
        std::string why;
        // The check runs after a text round trip, so values such as -200.5 are judged as a peer
        // would receive them.
        const bool taken = XJPeerModelCheck::check(asSent(m), &why);
        // An empty differs means the draw must be taken.
        if (*c.differs == '\0') {
            EXPECT_TRUE(taken) << why;
        } else {
            EXPECT_FALSE(taken);
            const std::string at = "kBodies[" + std::to_string(first) + "]" + c.differs;
            EXPECT_EQ(why.rfind(at, 0), 0u) << why;
        }
    }
    // Dropping the last meteorite leaves fewer kBodies than the game builds, so the reason must
    // mention kBodies.
    XJMatchModel fewer = meteors;
    fewer.obstacles.pop_back();
    std::string why;
    EXPECT_FALSE(XJPeerModelCheck::check(fewer, &why));
    EXPECT_NE(why.find("kBodies"), std::string::npos) << why;
}

TEST(XJPeerModelCheck, AHandshakesBallMustBeOneOfTheGames) {
    matchtest::ScopedSearchPaths paths({matchtest::resDir()});
    XJBodyModel ball = XJGameItemCatalog::getBalls()[4]->body;  // the bouncy basketball
    // checkBall takes a body only when it equals one of the catalogue balls. Each case below
    // starts from ball 0 and changes one property.
    EXPECT_TRUE(XJPeerModelCheck::checkBall(ball));
    struct Case {
        const char* name;
        std::function<void(XJBodyModel&)> spoil;
    };
    const Case cases[] = {
        {"ball twice as dense", [](XJBodyModel& b) { b.density *= 2; }},
        {"ball bouncier", [](XJBodyModel& b) { b.restitution = 5; }},
        {"ball frictionless", [](XJBodyModel& b) { b.friction = 0; }},
        {"ball huge", [](XJBodyModel& b) { b.shape.radius = 300; }},
        {"ball scaled", [](XJBodyModel& b) { b.scale = 8; }},
        {"ball of another picture", [](XJBodyModel& b) { b.image = "banana.png"; }},
    };
    for (const Case& c : cases) {
        XJBodyModel spoilt = XJGameItemCatalog::getBalls()[0]->body;
        c.spoil(spoilt);
        std::string why;
        EXPECT_FALSE(XJPeerModelCheck::checkBall(spoilt, &why)) << c.name;
        EXPECT_FALSE(why.empty()) << c.name;
    }
    // The bouncy basketball with the 8-ball's grip is no ball of the game.
    ball.friction = XJGameItemCatalog::getBalls()[5]->body.friction;
    std::string why;
    EXPECT_FALSE(XJPeerModelCheck::checkBall(ball, &why));
    EXPECT_FALSE(why.empty());
    EXPECT_FALSE(XJPeerModelCheck::checkBall(XJBodyModel{})) << "a default body is no ball of the game";
}

}  // namespace
