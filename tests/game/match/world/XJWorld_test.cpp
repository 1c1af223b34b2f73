// The static world of a match on headless Box2D: user data read back through `.pointer`, the
// collision table seen through real contacts, force areas measured through real steps, and a ball
// dropped onto the ground of a generated field layout.
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math/Vec2.h"
#include "game/match/control/XJPlayer.h"
#include "game/match/model/XJBodyModel.h"
#include "game/match/model/XJGameConfiguration.h"
#include "game/match/model/XJGameItemCatalog.h"
#include "game/match/model/XJPlayerModel.h"
#include "game/match/support/VisibleRect.h"
#include "game/match/support/XJUtilities.h"
#include "game/match/world/XJBall.h"
#include "game/match/world/XJBody.h"
#include "game/match/world/XJBodyUserData.h"
#include "game/match/world/XJCollisionFilter.h"
#include "game/match/world/XJGameContext.h"
#include "game/match/world/XJWorldEdge.h"
#include "game/match/world/XJWorldForce.h"
#include "game/match/world/XJWorldSensor.h"
#include "game/match/world/XJWorldStaticBody.h"
#include "tests/game/match/MatchTestResources.h"

namespace {

// The same points per metre as the match, so 565 points is 5 m and 113 points is 1 m.
constexpr int kPtm = 113;
// The world is stepped at 60 frames a second here. forceSeenInOneStep divides by this same value.
constexpr float kDt = 1.0f / 60.0f;

// What the contact rules would see: every contact Box2D begins, and those whose two sides both
// carry a record with one of them a body.
struct ContactLog : b2ContactListener {
    // The two records of a pair the rules would see: body is always the side that is a body, other
    // is whatever it touched.
    struct Pair {
        XJBodyUserData* body;
        XJBodyUserData* other;
    };
    // begun counts every contact Box2D starts. ignored counts those that bodyContact turns down,
    // so pairs.size() is begun minus ignored.
    void BeginContact(b2Contact* contact) override {
        ++begun;
        XJBodyUserData* body = nullptr;
        XJBodyUserData* other = nullptr;
        b2Fixture* bodyFixture = nullptr;
        // The fourth argument also returns the fixture on the body's side, which the force rule
        // needs to reach the b2Body.
        if (!XJBodyUserData::bodyContact(contact, &body, &other, &bodyFixture)) {
            ++ignored;
            return;
        }
        pairs.push_back({body, other});
        // The force rule: a body entering an area is pushed from then on.
        if (other->kind == XJBodyUserData::kindForce) {
            // From here the area's apply() pushes this body until EndContact removes it.
            static_cast<XJWorldForce*>(other->object)->addBody(bodyFixture->GetBody());
        }
    }
    void EndContact(b2Contact* contact) override {
        XJBodyUserData* body = nullptr;
        XJBodyUserData* other = nullptr;
        b2Fixture* bodyFixture = nullptr;
        if (XJBodyUserData::bodyContact(contact, &body, &other, &bodyFixture) &&
            other->kind == XJBodyUserData::kindForce) {
            // removeBody takes out every entry for the body, as the duplicate case in the force
            // test shows.
            static_cast<XJWorldForce*>(other->object)->removeBody(bodyFixture->GetBody());
        }
    }
    // Counts recorded pairs by the kind of the non-body side.
    int countWith(int kind) const {
        int n = 0;
        for (const auto& p : pairs) n += (p.other->kind == kind) ? 1 : 0;
        return n;
    }
    int begun = 0;
    int ignored = 0;
    std::vector<Pair> pairs;
};

class XJWorldTest : public ::testing::Test {
protected:
    // Gravity is on by default; the tests that need none switch it off. The listener is attached
    // before any body exists.
    XJWorldTest() : world(b2Vec2(0.0f, -9.8f)) {
        world.SetContactListener(&log);
        context->model.ptm = static_cast<float>(kPtm);
        ballModel->key = "ball";
        // The ball's radius in points, which is about 0.168 m; later checks subtract 19/kPtm from
        // the ball's centre.
        ballModel->shape.radius = 19.0f;
        ballModel->density = 1.3f;
        ballModel->restitution = 0.5f;
        ballModel->friction = 0.66f;
    }

    // A ball-like body at `at` (points) with the given filter.
    XJBody* addBody(const dk::Vec2& at, XJCollisionFilter filter) {
        auto* body = bodies.emplace_back(dk::RefPtr<XJBody>::adopt(new XJBody())).get();
        // Each body gets its own copy of the ball model, so setting its position leaves the shared
        // model unchanged.
        auto model = std::make_shared<XJBodyModel>(*ballModel);
        model->position = at;
        EXPECT_TRUE(body->init(context, model));
        EXPECT_NE(body->createBody(&world), nullptr);
        // The filter is replaced after the body is made, with the category and mask of the given
        // table entry.
        b2Filter f;
        f.categoryBits = filter.category;
        f.maskBits = filter.mask;
        body->getFixture()->SetFilterData(f);
        return body;
    }

    // Ends are given in points. The edge is kept in edges so its record, which the fixtures point
    // at, stays alive.
    std::shared_ptr<XJWorldEdge> addEdge(const dk::Vec2& a, const dk::Vec2& b, const std::string& key) {
        auto edge = std::make_shared<XJWorldEdge>();
        edge->setStart(a);
        edge->setEnd(b);
        edge->setKey(key);
        edge->setRestitution(0.3f);
        edge->setFriction(0.5f);
        EXPECT_NE(edge->createBody(&world, static_cast<float>(kPtm)), nullptr);
        edges.push_back(edge);
        return edge;
    }

    void run(float seconds) {
        // Steps while the summed time is below seconds. Float rounding can add one step, so 1.0 s
        // is about 60 steps.
        for (float t = 0.0f; t < seconds; t += kDt) world.Step(kDt, 10, 8);
    }

    ContactLog log;
    b2World world;
    std::shared_ptr<XJGameContext> context = std::make_shared<XJGameContext>();
    std::shared_ptr<XJBodyModel> ballModel = std::make_shared<XJBodyModel>();
    std::vector<dk::RefPtr<XJBody>> bodies;
    std::vector<std::shared_ptr<XJWorldEdge>> edges;
};

// Checks that fixture and body carry the same record address in .pointer, that of() reads it back,
// and that the record names the given kind and element.
template <class Record>
void expectUserData(b2Fixture* fixture, Record& record, int kind) {
    ASSERT_NE(fixture, nullptr);
    const auto expected = reinterpret_cast<std::uintptr_t>(record.getBodyUserData());
    EXPECT_EQ(fixture->GetUserData().pointer, expected);
    EXPECT_EQ(fixture->GetBody()->GetUserData().pointer, expected);
    auto* data = XJBodyUserData::of(fixture);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->kind, kind);
    EXPECT_EQ(data->object, static_cast<void*>(&record));
}

// The edge's vertices are stored in metres on a static body at the origin: 100 points becomes
// 100/113 m.
TEST_F(XJWorldTest, EveryElementCarriesItsRecordAndTheTablesFilter) {
    auto edge = addEdge({100, 50}, {900, 50}, "EGround");
    b2Fixture* edgeFixture = edge->getBody()->GetFixtureList();
    expectUserData(edgeFixture, *edge, XJBodyUserData::kindEdge);
    EXPECT_EQ(edgeFixture->GetFilterData().categoryBits, 50);
    EXPECT_EQ(edgeFixture->GetFilterData().maskBits, 6);
    EXPECT_EQ(edgeFixture->GetDensity(), 1.0f);
    EXPECT_EQ(edgeFixture->GetFriction(), 0.5f);
    EXPECT_EQ(edgeFixture->GetRestitution(), 0.3f);
    EXPECT_FALSE(edgeFixture->IsSensor());
    EXPECT_EQ(edge->getBody()->GetType(), b2_staticBody);
    EXPECT_EQ(edge->getBody()->GetPosition(), b2Vec2(0.0f, 0.0f));
    auto* edgeShape = static_cast<b2EdgeShape*>(edgeFixture->GetShape());
    ASSERT_EQ(edgeShape->GetType(), b2Shape::e_edge);
    EXPECT_FLOAT_EQ(edgeShape->m_vertex1.x, 100.0f / kPtm);
    EXPECT_FLOAT_EQ(edgeShape->m_vertex2.x, 900.0f / kPtm);
    EXPECT_FLOAT_EQ(edgeShape->m_vertex2.y, 50.0f / kPtm);
    EXPECT_FALSE(edgeShape->m_oneSided);

    XJWorldSensor sensor;
    sensor.setStart({300, 400});
    sensor.setEnd({360, 400});
    sensor.setName("SBasketS01");
    // createSensorBody both returns the body and stores it on the sensor, as the next check shows.
    b2Body* sensorBody = XJUtilities::createSensorBody(sensor, &world, static_cast<float>(kPtm));
    ASSERT_NE(sensorBody, nullptr);
    EXPECT_EQ(sensor.getBody(), sensorBody);
    b2Fixture* sensorFixture = sensorBody->GetFixtureList();
    expectUserData(sensorFixture, sensor, XJBodyUserData::kindSensor);
    EXPECT_TRUE(sensorFixture->IsSensor());
    EXPECT_EQ(sensorFixture->GetFilterData().categoryBits, 50);
    EXPECT_EQ(sensorFixture->GetFilterData().maskBits, 0xFFFF);

    XJWorldStaticBody hoop;
    XJShapeModel circle;
    circle.radius = 6.0f;
    hoop.setShape(circle);
    hoop.setPosition({1130, 452});
    hoop.setKey("SBBasketHoop");
    hoop.setRestitution(0.4f);
    hoop.setFriction(0.1f);
    b2Fixture* hoopFixture = hoop.createBody(&world, kPtm);
    expectUserData(hoopFixture, hoop, XJBodyUserData::kindStaticBody);
    EXPECT_EQ(hoop.getFixture(), hoopFixture);
    EXPECT_EQ(hoopFixture->GetFilterData().categoryBits, 50);
    EXPECT_EQ(hoopFixture->GetFilterData().maskBits, 0xFFFF);
    EXPECT_EQ(hoopFixture->GetRestitution(), 0.4f);
    // The hoop at (1130, 452) points lands at exactly (10, 4) m.
    EXPECT_FLOAT_EQ(hoop.getBody()->GetPosition().x, 10.0f);
    EXPECT_FLOAT_EQ(hoop.getBody()->GetPosition().y, 4.0f);
    EXPECT_FLOAT_EQ(hoopFixture->GetShape()->m_radius, 6.0f / kPtm);

    XJForceModel wind;
    wind.key = "storm";
    wind.x = 565;
    wind.y = 226;
    wind.shape.width = 226;
    wind.shape.height = 113;
    XJWorldForce force;
    force.initWithDefinition(wind);
    b2Fixture* forceFixture = force.createBody(&world, kPtm);
    expectUserData(forceFixture, force, XJBodyUserData::kindForce);
    EXPECT_TRUE(forceFixture->IsSensor());
    EXPECT_EQ(forceFixture->GetFilterData().categoryBits, 100);
    EXPECT_EQ(forceFixture->GetFilterData().maskBits, 0xFFFF);
    // The force area's centre (565, 226) points becomes (5, 2) m.
    EXPECT_FLOAT_EQ(force.getBody()->GetPosition().x, 5.0f);
    EXPECT_FLOAT_EQ(force.getBody()->GetPosition().y, 2.0f);

    XJBody* ball = addBody({565, 565}, XJCollisionFilter::localBall());
    expectUserData(ball->getFixture(), *ball, XJBodyUserData::kindBody);
    EXPECT_EQ(ball->getBody()->GetType(), b2_dynamicBody);
    EXPECT_FLOAT_EQ(ball->getBody()->GetPosition().x, 5.0f);
}

// Whatever shape is given, a static body gets a circle. Its radius is the model's radius in
// metres, so a box or bare vertices give radius 0, and 22.6 points gives 0.2 m.
TEST_F(XJWorldTest, AStaticBodyIsAlwaysACircleOfItsRadiusOrNone) {
    struct Case {
        const char* what;
        XJShapeModel shape;
        float radius;
    };
    XJShapeModel box;
    box.width = 40;
    box.height = 20;
    XJShapeModel polygon;
    polygon.vertices = {{0, 0}, {30, 0}, {0, 30}};
    XJShapeModel circle;
    circle.radius = 22.6f;
    const Case cases[] = {{"box only", box, 0.0f}, {"vertices only", polygon, 0.0f}, {"circle", circle, 0.2f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        XJWorldStaticBody body;
        body.setShape(c.shape);
        b2Fixture* fixture = body.createBody(&world, kPtm);
        ASSERT_NE(fixture, nullptr);
        ASSERT_EQ(fixture->GetShape()->GetType(), b2Shape::e_circle);
        EXPECT_FLOAT_EQ(fixture->GetShape()->m_radius, c.radius);
    }
}

// A model with no shape, three collinear vertices or only two vertices makes no body. The body
// count is checked so that no empty body is left behind either.
TEST_F(XJWorldTest, ShapesThatMakeNoBox2DShapeMakeNoBody) {
    const int before = world.GetBodyCount();
    XJForceModel noShape;
    noShape.key = "empty";
    XJWorldForce force;
    force.initWithDefinition(noShape);
    EXPECT_EQ(force.createBody(&world, kPtm), nullptr);
    EXPECT_EQ(force.getBody(), nullptr);

    XJForceModel flat;
    flat.shape.vertices = {{0, 0}, {10, 0}, {20, 0}};  // collinear: Box2D would abort
    XJWorldForce flatForce;
    flatForce.initWithDefinition(flat);
    EXPECT_EQ(flatForce.createBody(&world, kPtm), nullptr);

    auto model = std::make_shared<XJBodyModel>();
    model->shape.vertices = {{0, 0}, {1, 0}};
    XJBody* body = bodies.emplace_back(dk::RefPtr<XJBody>::adopt(new XJBody())).get();
    ASSERT_TRUE(body->init(context, model));
    EXPECT_EQ(body->createBody(&world), nullptr);
    EXPECT_EQ(body->getBody(), nullptr);
    EXPECT_EQ(world.GetBodyCount(), before);
}

// Each pair is checked both ways round, so the table must be symmetric.
TEST_F(XJWorldTest, FilterTableDecidesEveryPair) {
    using F = XJCollisionFilter;
    struct Case {
        const char* what;
        F a, b;
        bool touch;
    };
    const Case cases[] = {
        {"local ball, edge", F::localBall(), F::edge(), true},
        {"other ball, edge", F::otherBall(), F::edge(), true},
        {"local ball, sensor", F::localBall(), F::sensor(), true},
        {"other ball, static body", F::otherBall(), F::staticBody(), true},
        {"local ball, force", F::localBall(), F::force(), true},
        {"other ball, force", F::otherBall(), F::force(), true},
        {"net node, edge", F::netNode(), F::edge(), false},
        {"net node, sensor", F::netNode(), F::sensor(), true},
        {"net node, static body", F::netNode(), F::staticBody(), true},
        {"net node, force", F::netNode(), F::force(), true},
        {"local ball, net node", F::localBall(), F::netNode(), true},
        {"other ball, net node", F::otherBall(), F::netNode(), true},
        {"local ball, local ball", F::localBall(), F::localBall(), true},
        {"other ball, other ball", F::otherBall(), F::otherBall(), true},
        {"local ball, other ball", F::localBall(), F::otherBall(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(F::touches(c.a, c.b), c.touch);
        EXPECT_EQ(F::touches(c.b, c.a), c.touch);
    }
}

// No gravity: the balls start 200 points, about 1.77 m, apart, closing at 6 m/s. After 1 s they
// have passed each other without Box2D ever beginning a contact.
TEST_F(XJWorldTest, BallsOfLocalAndRemotePlayersPassThroughEachOther) {
    world.SetGravity(b2Vec2(0.0f, 0.0f));
    XJBody* local = addBody({200, 300}, XJCollisionFilter::localBall());
    XJBody* remote = addBody({400, 300}, XJCollisionFilter::otherBall());
    local->getBody()->SetLinearVelocity(b2Vec2(3.0f, 0.0f));
    remote->getBody()->SetLinearVelocity(b2Vec2(-3.0f, 0.0f));
    run(1.0f);
    EXPECT_EQ(log.begun, 0);
    EXPECT_GT(local->getBody()->GetPosition().x, remote->getBody()->GetPosition().x);
    EXPECT_NEAR(local->getBody()->GetLinearVelocity().x, 3.0f, 1e-4f);

    // Two balls of the same player meet.
    XJBody* a = addBody({200, 600}, XJCollisionFilter::otherBall());
    XJBody* b = addBody({400, 600}, XJCollisionFilter::otherBall());
    a->getBody()->SetLinearVelocity(b2Vec2(3.0f, 0.0f));
    b->getBody()->SetLinearVelocity(b2Vec2(-3.0f, 0.0f));
    run(1.0f);
    EXPECT_EQ(log.countWith(XJBodyUserData::kindBody), 1);
    EXPECT_LT(a->getBody()->GetPosition().x, b->getBody()->GetPosition().x);
}

TEST_F(XJWorldTest, ABallLandsOnAnEdgeAndANetNodeFallsThroughIt) {
    auto ground = addEdge({0, 100}, {1500, 100}, "EGround");
    XJBody* ball = addBody({300, 400}, XJCollisionFilter::localBall());

    // A net node: a small dynamic circle with the net's filter and its record.
    XJBodyUserData netData{XJBodyUserData::kindNet, nullptr};
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(800.0f / kPtm, 400.0f / kPtm);
    def.userData.pointer = netData.pointer();
    b2Body* node = world.CreateBody(&def);
    b2CircleShape dot;
    dot.m_radius = 0.05f;
    b2FixtureDef fixture;
    fixture.shape = &dot;
    fixture.density = 1.0f;
    fixture.filter.categoryBits = XJCollisionFilter::netNode().category;
    fixture.filter.maskBits = XJCollisionFilter::netNode().mask;
    fixture.userData.pointer = netData.pointer();
    node->CreateFixture(&fixture);

    run(4.0f);
    ASSERT_GE(log.countWith(XJBodyUserData::kindEdge), 1);
    // The ball falls onto the ground, so the first recorded pair is the ball against the EGround
    // edge, read back through its record.
    EXPECT_EQ(log.pairs.front().body, ball->getBodyUserData());
    EXPECT_EQ(log.pairs.front().other, ground->getBodyUserData());
    EXPECT_EQ(static_cast<XJWorldEdge*>(log.pairs.front().other->object)->getKey(), "EGround");
    // The ground is 100/113 ≈ 0.885 m up. The ball's bottom must rest within 0.02 m of it.
    const float ballBottom = ball->getBody()->GetPosition().y - 19.0f / kPtm;
    EXPECT_NEAR(ballBottom, 100.0f / kPtm, 0.02f);
    // Only the ball touched anything: the net node went through the ground.
    EXPECT_EQ(log.begun, static_cast<int>(log.pairs.size()));
    // The node fell past the ground line and below y = 0, since the table never lets a net node
    // touch an edge.
    EXPECT_LT(node->GetPosition().y, 0.0f);
}

TEST_F(XJWorldTest, ContactsWithoutARecordOnBothSidesAreIgnored) {
    // A static edge with the edge's filter but a user-data pointer of 0.
    b2BodyDef def;
    // A default body definition is a static body with no user data, so its record pointer stays 0.
    b2Body* plain = world.CreateBody(&def);
    b2EdgeShape edge;
    edge.SetTwoSided(b2Vec2(-10.0f, 0.0f), b2Vec2(10.0f, 0.0f));
    b2FixtureDef edgeFixture;
    edgeFixture.shape = &edge;
    edgeFixture.filter.categoryBits = XJCollisionFilter::edge().category;
    edgeFixture.filter.maskBits = XJCollisionFilter::edge().mask;
    plain->CreateFixture(&edgeFixture);
    ASSERT_EQ(plain->GetFixtureList()->GetUserData().pointer, 0u);
    ASSERT_EQ(XJBodyUserData::of(plain->GetFixtureList()), nullptr);

    // The ball starts at x = 0, 200 points above the plain edge, which spans x from -10 to 10 m.
    XJBody* ball = addBody({0, 200}, XJCollisionFilter::localBall());
    run(1.5f);
    EXPECT_GE(log.begun, 1);  // Box2D saw the contact, and the ball rests on the edge ...
    EXPECT_EQ(log.ignored, log.begun);  // ... but the rules never got it
    EXPECT_TRUE(log.pairs.empty());
    EXPECT_GT(ball->getBody()->GetPosition().y, 0.0f);

    // A pair without a body (kind 3) has no rule either.
    world.SetGravity(b2Vec2(0.0f, 0.0f));
    XJWorldSensor sensor;
    sensor.setStart({0, -400});
    sensor.setEnd({0, -200});
    XJUtilities::createSensorBody(sensor, &world, static_cast<float>(kPtm));
    XJBodyUserData netData{XJBodyUserData::kindNet, nullptr};
    b2BodyDef nodeDef;
    nodeDef.type = b2_dynamicBody;
    nodeDef.position.Set(-1.0f, -300.0f / kPtm);
    nodeDef.linearVelocity.Set(3.0f, 0.0f);
    nodeDef.userData.pointer = netData.pointer();
    b2Body* node = world.CreateBody(&nodeDef);
    b2CircleShape dot;
    dot.m_radius = 0.05f;
    b2FixtureDef nodeFixture;
    nodeFixture.shape = &dot;
    nodeFixture.density = 1.0f;
    nodeFixture.filter.categoryBits = XJCollisionFilter::netNode().category;
    nodeFixture.filter.maskBits = XJCollisionFilter::netNode().mask;
    nodeFixture.userData.pointer = netData.pointer();
    node->CreateFixture(&nodeFixture);
    const int begunBefore = log.begun;
    run(1.0f);
    EXPECT_GT(log.begun, begunBefore);
    // The node–sensor contact began, but neither side is a body, so bodyContact rejected it too.
    EXPECT_EQ(log.ignored, log.begun);
}

// Mass 2 at rest, no gravity: the force applied before one step shows in the velocity it gives.
b2Body* massTwoBody(b2World& world, b2BodyType type, float x) {
    b2BodyDef def;
    def.type = type;
    def.position.Set(x, 0.0f);
    b2Body* body = world.CreateBody(&def);
    b2CircleShape circle;
    circle.m_radius = 0.2f;
    body->CreateFixture(&circle, 1.0f);
    if (type == b2_dynamicBody) {
        b2MassData mass{2.0f, b2Vec2(0.0f, 0.0f), 1.0f};
        body->SetMassData(&mass);
    }
    return body;
}

// Recovers the force as mass × Δv / kDt over one step, in a world with no gravity.
b2Vec2 forceSeenInOneStep(b2World& world, b2Body* body) {
    const b2Vec2 before = body->GetLinearVelocity();
    world.Step(kDt, 10, 8);
    const b2Vec2 dv = body->GetLinearVelocity() - before;
    return b2Vec2(dv.x * body->GetMass() / kDt, dv.y * body->GetMass() / kDt);
}

// The area's force acts as an acceleration: (0, 3) on a mass of 2 shows as a force of 6.
TEST_F(XJWorldTest, AForceGivesEveryDynamicBodyItsAccelerationOncePerEntry) {
    world.SetGravity(b2Vec2(0.0f, 0.0f));
    XJForceModel wind;
    wind.key = "storm";
    wind.forceX = 0.0f;
    wind.forceY = 3.0f;
    XJWorldForce force;
    force.initWithDefinition(wind);
    EXPECT_EQ(force.getForce(), dk::Vec2(0.0f, 3.0f));

    b2Body* body = massTwoBody(world, b2_dynamicBody, 0.0f);
    ASSERT_FLOAT_EQ(body->GetMass(), 2.0f);
    force.addBody(body);
    force.apply();
    b2Vec2 seen = forceSeenInOneStep(world, body);
    EXPECT_NEAR(seen.x, 0.0f, 1e-3f);
    EXPECT_NEAR(seen.y, 6.0f, 1e-3f);

    // Twice in the list: twice the push, until one removal takes both entries.
    force.addBody(body);
    ASSERT_EQ(force.getBodies().size(), 2u);
    force.apply();
    seen = forceSeenInOneStep(world, body);
    EXPECT_NEAR(seen.y, 12.0f, 1e-3f);
    force.removeBody(body);
    EXPECT_TRUE(force.getBodies().empty());
    force.apply();
    seen = forceSeenInOneStep(world, body);
    EXPECT_NEAR(seen.y, 0.0f, 1e-3f);

    // Kinematic and static bodies are skipped; a sleeping dynamic one is woken.
    b2Body* kinematic = massTwoBody(world, b2_kinematicBody, 2.0f);
    kinematic->SetLinearVelocity(b2Vec2(1.0f, 0.0f));
    b2Body* fixed = massTwoBody(world, b2_staticBody, 4.0f);
    b2Body* sleeper = massTwoBody(world, b2_dynamicBody, 0.0f);
    sleeper->SetAwake(false);
    force.addBody(kinematic);
    force.addBody(fixed);
    force.addBody(sleeper);
    EXPECT_EQ(force.getBodies().front(), sleeper);  // newest first
    force.apply();
    EXPECT_TRUE(sleeper->IsAwake());
    world.Step(kDt, 10, 8);
    EXPECT_EQ(kinematic->GetLinearVelocity(), b2Vec2(1.0f, 0.0f));
    EXPECT_EQ(fixed->GetPosition(), b2Vec2(4.0f, 0.0f));
    EXPECT_NEAR(sleeper->GetLinearVelocity().y, 3.0f * kDt, 1e-5f);
}

// A circular area 1 m around (5, 5) with an acceleration of 4 m/s² along x.
TEST_F(XJWorldTest, ABallInsideAForceAreaIsPushedUntilItLeaves) {
    world.SetGravity(b2Vec2(0.0f, 0.0f));
    XJForceModel wind;
    wind.key = "storm";
    wind.forceX = 4.0f;
    wind.x = 565;
    wind.y = 565;
    wind.shape.radius = 113;  // one metre around (5, 5)
    XJWorldForce force;
    force.initWithDefinition(wind);
    ASSERT_NE(force.createBody(&world, kPtm), nullptr);

    XJBody* ball = addBody({565, 565}, XJCollisionFilter::localBall());
    // The ball starts inside the area, so the first step begins the contact and the log adds the
    // body to the area.
    world.Step(kDt, 10, 8);  // the contact begins
    ASSERT_EQ(force.getBodies().size(), 1u);
    EXPECT_EQ(force.getBodies().front(), ball->getBody());
    for (int i = 0; i < 10; ++i) {
        force.apply();
        world.Step(kDt, 10, 8);
    }
    // Ten steps at 4 m/s² give 4 × 10/60 ≈ 0.667 m/s, whatever the ball's mass.
    EXPECT_NEAR(ball->getBody()->GetLinearVelocity().x, 4.0f * 10 * kDt, 1e-3f);

    // Carried out of the area, it is no longer pushed.
    ball->getBody()->SetTransform(b2Vec2(20.0f, 5.0f), 0.0f);
    world.Step(kDt, 10, 8);
    EXPECT_TRUE(force.getBodies().empty());
    const float vx = ball->getBody()->GetLinearVelocity().x;
    force.apply();
    world.Step(kDt, 10, 8);
    EXPECT_FLOAT_EQ(ball->getBody()->GetLinearVelocity().x, vx);
}

TEST(XJWorldLayout, ABallDroppedOnTheGeneratedGroundBouncesAndComesToRest) {
    // The default configuration and its field layout are read from the resource folder.
    matchtest::ScopedSearchPaths paths({matchtest::resDir()});
    auto config = XJGameConfiguration::createDefault();
    ASSERT_NE(config, nullptr);
    auto context = config->createGameContext();
    ASSERT_NE(context, nullptr);
    const int ptm = static_cast<int>(context->model.ptm);

    // The ground edges as the match builds them: layout points shifted by the visible origin, the
    // ground's last point reaching the visible bottom-right corner.
    std::vector<std::shared_ptr<XJWorldEdge>> ground;
    for (const auto& record : context->model.edges) {
        if (record.key != "EGround") continue;
        // Each pair of neighbouring points makes one edge, so a record of n points gives n - 1
        // edges.
        for (std::size_t i = 1; i < record.points.size(); ++i) {
            auto edge = std::make_shared<XJWorldEdge>();
            edge->setStart(XJUtilities::addVisibleOrigin(record.points[i - 1]));
            const auto rb = VisibleRect::getRightBottom();
            edge->setEnd(dk::Vec2(rb.x + record.points[i].x, rb.y + record.points[i].y));
            edge->setRestitution(record.restitution);
            edge->setFriction(record.friction);
            edge->setKey(record.key);
            ground.push_back(edge);
        }
    }
    ASSERT_FALSE(ground.empty());
    // The height of the ground, in points, taken from the first edge's start.
    const float groundLine = ground.front()->getStart().y;

    b2World world(b2Vec2(0.0f, context->model.field.gravity));
    ContactLog log;
    world.SetContactListener(&log);
    for (auto& edge : ground) ASSERT_NE(edge->createBody(&world, static_cast<float>(ptm)), nullptr);

    auto owner = std::make_shared<XJPlayer>();
    owner->init(context, std::make_shared<XJPlayerModel>());
    auto model = std::make_shared<XJBodyModel>(XJGameItemCatalog::getBalls().front()->body);
    // The first ball of the catalogue, 300 points right of the ground's start and 400 points above
    // it.
    model->position = dk::Vec2(ground.front()->getStart().x + 300.0f, groundLine + 400.0f);
    auto ball = XJBall::create();
    ASSERT_TRUE(ball->init(owner.get(), model));
    ASSERT_NE(ball->createBody(&world), nullptr);
    b2Filter filter;
    filter.categoryBits = XJCollisionFilter::localBall().category;
    filter.maskBits = XJCollisionFilter::localBall().mask;
    // The local ball's filter is set after the body is made, as addBody does for the test bodies.
    ball->getFixture()->SetFilterData(filter);
    ball->setActive(true);

    const float radius = model->shape.radius / static_cast<float>(ptm);
    bool bounced = false;
    bool touched = false;
    const float timestep = context->model.timestep;
    // At most 10 s of the match's timestep. The loop stops early once Box2D puts the ball to
    // sleep.
    for (int i = 0; i < static_cast<int>(10.0f / timestep) && ball->getBody()->IsAwake(); ++i) {
        world.Step(timestep, 10, 8);
        if (!log.pairs.empty()) touched = true;
        // A bounce is any upward speed over 0.5 m/s after the first contact with the ground.
        if (touched && ball->getBody()->GetLinearVelocity().y > 0.5f) bounced = true;
    }
    EXPECT_TRUE(bounced);
    EXPECT_FALSE(ball->getBody()->IsAwake());  // at rest: Box2D put it to sleep
    // At rest, the ball's bottom lies within 0.02 m of the ground line converted to metres.
    EXPECT_NEAR(ball->getBody()->GetPosition().y - radius, groundLine / ptm, 0.02f);

    // Whatever it touched, it read back as the ground through the fixtures' `.pointer`.
    ASSERT_FALSE(log.pairs.empty());
    for (const auto& pair : log.pairs) {
        EXPECT_EQ(pair.body, reinterpret_cast<XJBodyUserData*>(ball->getFixture()->GetUserData().pointer));
        EXPECT_EQ(pair.body->object, static_cast<void*>(static_cast<XJBody*>(ball.get())));
        ASSERT_EQ(pair.other->kind, XJBodyUserData::kindEdge);
        EXPECT_EQ(static_cast<XJWorldEdge*>(pair.other->object)->getKey(), "EGround");
    }
}

}  // namespace
