// The net lattice on headless Box2D: where its nodes start, which are sensors, solid or fixed, its
// joints and which of them are drawn, that the strands are springs (a ball stretches the net and
// it swings back), and that a force never keeps the bodies of a net that is gone.
#include "game/match/world/XJNet.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "engine/scene/DrawNode.h"
#include "game/match/model/XJForceModel.h"
#include "game/match/world/XJBodyUserData.h"
#include "game/match/world/XJCollisionFilter.h"
#include "game/match/world/XJWorldForce.h"

namespace {

// Points per metre, used both by the lattice and by these conversions.
constexpr int kPtm = 113;
constexpr float kStep = 0.02f;
const dk::Vec2 kOrigin(1000.0f, 500.0f);

// Body position in metres to points.
dk::Vec2 pointsOf(const b2Body* body) { return dk::Vec2(body->GetPosition().x * kPtm, body->GetPosition().y * kPtm); }

class XJNetTest : public ::testing::Test {
protected:
    // The world and the net are members, built in that order, so init gets a live world before
    // each test.
    XJNetTest() : world(b2Vec2(0.0f, -9.8f)) { EXPECT_TRUE(net->init(kOrigin, &world, kPtm)); }

    // The +0.5 rounds the step count: 3 s gives 150 steps and 0.2 s gives 10.
    void run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kStep + 0.5f); ++i) world.Step(kStep, 10, 10);
    }

    // The largest distance of a row's nodes from where they started, in points.
    float rowOffset(int row) const {
        // Compared with the start position that nodePosition gives for each node.
        float most = 0.0f;
        for (int j = 0; j < XJNet::kColumns; ++j) {
            most = std::max(most, pointsOf(net->getRows()[row][j]).distance(XJNet::nodePosition(kOrigin, row, j)));
        }
        return most;
    }

    // Every node below the top row, row by row.
    std::vector<dk::Vec2> positions() const {
        // Rows 1..5 by 6 columns, 30 points in all; entry (i - 1) * 6 + j is node (i, j).
        std::vector<dk::Vec2> out;
        for (int i = 1; i < 6; ++i)
            for (int j = 0; j < 6; ++j) out.push_back(pointsOf(net->getRows()[i][j]));
        return out;
    }

    // The largest distance of the nodes of rows first..last from `before`, in points.
    float distanceFrom(const std::vector<dk::Vec2>& before, int first, int last = 5) const {
        // `before` must come from positions(), and `first` must be at least 1.
        float most = 0.0f;
        for (int i = first; i <= last; ++i)
            for (int j = 0; j < 6; ++j)
                most = std::max(most, pointsOf(net->getRows()[i][j]).distance(before[(i - 1) * 6 + j]));
        return most;
    }

    b2World world;
    dk::RefPtr<XJNet> net = XJNet::create();
};

TEST_F(XJNetTest, NodesStartUnderTheOrigin) {
    ASSERT_EQ(net->getRows().size(), 6u);
    // The top row is 10.5 apart; the bottom row narrows to about 5.29 apart, from 997.5 to
    // 1023.96.
    const float top[] = {985.0f, 995.5f, 1006.0f, 1016.5f, 1027.0f, 1037.5f};
    for (int j = 0; j < 6; ++j) {
        const dk::Vec2 p = pointsOf(net->getRows()[0][j]);
        EXPECT_NEAR(p.x, top[j], 0.01f) << j;
        EXPECT_NEAR(p.y, 500.0f, 0.01f) << j;
    }
    const dk::Vec2 first = pointsOf(net->getRows()[5][0]);
    const dk::Vec2 last = pointsOf(net->getRows()[5][5]);
    EXPECT_NEAR(first.x, 997.5f, 0.01f);
    EXPECT_NEAR(first.y, 465.0f, 0.01f);
    EXPECT_NEAR(last.x, 1023.96f, 0.01f);
    EXPECT_NEAR(last.y, 465.0f, 0.01f);
    for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < 6; ++j) {
            const dk::Vec2 p = pointsOf(net->getRows()[i][j]);
            // Rows are 7 points apart: the sixth row is at 500 - 35 = 465.
            EXPECT_NEAR(p.y, 500.0f - 7.0f * i, 0.01f);
        }
    }
    EXPECT_EQ(net->getName(), "SNet");
    EXPECT_EQ(net->getPtm(), kPtm);
    // 0.7 after a successful init; before one it is 2.0, as the last test shows.
    EXPECT_FLOAT_EQ(net->getLineRadius(), 0.7f);
}

TEST_F(XJNetTest, SixFixedSensorsTwentySwingingSensorsAndTenSolidSides) {
    // A 6 by 6 lattice, one body per node.
    EXPECT_EQ(world.GetBodyCount(), 36);
    int kinematicSensors = 0, dynamicSensors = 0, solid = 0;
    for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < 6; ++j) {
            b2Body* body = net->getRows()[i][j];
            const b2Fixture* fixture = body->GetFixtureList();
            ASSERT_NE(fixture, nullptr);
            ASSERT_EQ(fixture->GetNext(), nullptr);
            EXPECT_TRUE(body->IsFixedRotation());
            const bool side = j == 0 || j == 5;
            // The radius is given in metres: 2.5 points for the side columns, 0.5 for the inner
            // ones.
            EXPECT_FLOAT_EQ(fixture->GetShape()->m_radius, (side ? 2.5f : 0.5f) / kPtm);
            EXPECT_FLOAT_EQ(fixture->GetDensity(), 60.0f);
            EXPECT_FLOAT_EQ(fixture->GetFriction(), 0.1f);
            EXPECT_FLOAT_EQ(fixture->GetRestitution(), 0.2f);
            EXPECT_EQ(fixture->GetFilterData().categoryBits, XJCollisionFilter::netNode().category);
            EXPECT_EQ(fixture->GetFilterData().maskBits, XJCollisionFilter::netNode().mask);
            const XJBodyUserData* data = XJBodyUserData::of(fixture);
            // The expected counts add up as 6 kinematic sensors, 5 rows times 4 inner columns = 20
            // dynamic sensors, and 5 rows times 2 sides = 10 solid nodes, 36 in all.
            if (body->GetType() == b2_kinematicBody && fixture->IsSensor()) ++kinematicSensors;
            if (body->GetType() == b2_dynamicBody && fixture->IsSensor()) {
                ++dynamicSensors;
                // The swinging sensors carry no user data; only the solid side nodes point back at
                // the net.
                EXPECT_EQ(data, nullptr);
            }
            if (body->GetType() == b2_dynamicBody && !fixture->IsSensor()) {
                ++solid;
                EXPECT_TRUE(side);
                ASSERT_NE(data, nullptr);
                EXPECT_EQ(data->kind, XJBodyUserData::kindNet);
                EXPECT_EQ(data->object, static_cast<void*>(net.get()));
                EXPECT_EQ(XJBodyUserData::of(body), data) << "the body carries the node's own record";
            }
        }
    }
    EXPECT_EQ(kinematicSensors, 6);
    EXPECT_EQ(dynamicSensors, 20);
    EXPECT_EQ(solid, 10);
}

TEST_F(XJNetTest, EightyJointsSixtyDrawnAllSprings) {
    // The joints count as 30 verticals plus 5 row gaps times 5 column gaps times 2 diagonals, 50,
    // for 80 in all.
    EXPECT_EQ(world.GetJointCount(), 80);
    for (b2Joint* j = world.GetJointList(); j; j = j->GetNext()) {
        ASSERT_EQ(j->GetType(), e_distanceJoint);
        auto* d = static_cast<b2DistanceJoint*>(j);
        // Each joint is a spring with slack on both sides of its rest length.
        EXPECT_LT(d->GetMinLength(), d->GetLength());
        EXPECT_GT(d->GetMaxLength(), d->GetLength());
        EXPECT_GT(d->GetStiffness(), 0.0f);
        EXPECT_GT(d->GetDamping(), 0.0f);
        EXPECT_FALSE(d->GetCollideConnected());
        // Rest length: the distance the nodes started at.
        EXPECT_NEAR(d->GetLength(), (d->GetBodyA()->GetPosition() - d->GetBodyB()->GetPosition()).Length(), 1e-5f);
    }

    // Drawn: the two side strands and the criss-cross between them; the inner verticals are not.
    ASSERT_EQ(net->getDrawnJoints().size(), 60u);
    const auto& rows = net->getRows();
    // Maps a body to its (row, column), or (-1, -1) if it is not in the lattice.
    auto index = [&](const b2Body* b) {
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j)
                if (rows[i][j] == b) return std::pair{i, j};
        return std::pair{-1, -1};
    };
    std::set<std::pair<std::pair<int, int>, std::pair<int, int>>> drawn;
    for (b2Joint* j : net->getDrawnJoints()) {
        const auto a = index(j->GetBodyA());
        const auto b = index(j->GetBodyB());
        // Every drawn joint runs from a row to the next one down, with body A in the upper row.
        EXPECT_EQ(b.first, a.first + 1);
        if (a.second == b.second) {
            EXPECT_TRUE(a.second == 0 || a.second == 5) << "inner vertical drawn at column " << a.second;
        } else {
            EXPECT_EQ(std::abs(a.second - b.second), 1);
        }
        drawn.insert({a, b});
    }
    // 60 distinct pairs, so no joint is drawn twice.
    EXPECT_EQ(drawn.size(), 60u);
}

TEST_F(XJNetTest, TheNetHangsStillWithoutABallAndABallStretchesIt) {
    run(3.0f);
    // Sagging under its own weight, but still under the hoop; the top row stays at the rim.
    for (int row = 1; row < 6; ++row) EXPECT_LT(rowOffset(row), 12.0f) << "row " << row;
    for (int j = 0; j < 6; ++j) {
        EXPECT_NEAR(pointsOf(net->getRows()[0][j]).x, XJNet::nodePosition(kOrigin, 0, j).x, 0.01f);
        EXPECT_NEAR(pointsOf(net->getRows()[0][j]).y, 500.0f, 0.01f);
    }
    const auto rest = positions();
    // Once settled, the net stays within 4 points over a further second.
    for (int i = 0; i < 50; ++i) {
        world.Step(kStep, 10, 10);
        ASSERT_LT(distanceFrom(rest, 1), 4.0f) << "the net hangs where it came to rest";
    }

    // A basketball dropped through the middle of the net.
    b2BodyDef def;
    def.type = b2_dynamicBody;
    // Dropped 11.25 points right of the origin and 40 above it, already falling at 2 m/s, with a
    // 19-point radius and the local ball's filter.
    def.position.Set((kOrigin.x + 11.25f) / kPtm, (kOrigin.y + 40.0f) / kPtm);
    def.linearVelocity.Set(0.0f, -2.0f);
    b2Body* ball = world.CreateBody(&def);
    b2CircleShape circle;
    circle.m_radius = 19.0f / kPtm;
    b2FixtureDef fixture;
    fixture.shape = &circle;
    fixture.density = 1.3f;
    fixture.restitution = 0.5f;
    fixture.friction = 0.66f;
    fixture.filter.categoryBits = XJCollisionFilter::localBall().category;
    fixture.filter.maskBits = XJCollisionFilter::localBall().mask;
    ball->CreateFixture(&fixture);

    // `swing` is the largest move of rows 4 and 5; `stretch` is the largest ratio of current
    // length to rest length over the drawn strands.
    float swing = 0.0f;
    float stretch = 0.0f;
    for (int i = 0; i < 50; ++i) {
        world.Step(kStep, 10, 10);
        swing = std::max(swing, distanceFrom(rest, 4, 5));
        for (b2Joint* j : net->getDrawnJoints()) {
            auto* d = static_cast<b2DistanceJoint*>(j);
            const float now = (d->GetBodyA()->GetPosition() - d->GetBodyB()->GetPosition()).Length();
            stretch = std::max(stretch, now / d->GetLength());
        }
    }
    EXPECT_GT(swing, 6.0f) << "the fifth row moves visibly";
    EXPECT_GT(stretch, 1.1f) << "the strands give like springs";
    EXPECT_LT(ball->GetPosition().y * kPtm, kOrigin.y - 100.0f) << "the ball passed through";

    // Gone through; the net swings back to where it hung.
    run(3.0f);
    // Three seconds after the ball, the net is back within 4 points of where it hung.
    EXPECT_LT(distanceFrom(rest, 1), 4.0f);
}

TEST_F(XJNetTest, DestroyForgetsTheLatticeAndTakesItsBodiesOutOfTheForces) {
    XJForceModel storm;
    storm.key = "storm";
    auto force = std::make_shared<XJWorldForce>();
    force->initWithDefinition(storm);
    b2BodyDef other;
    b2Body* stranger = world.CreateBody(&other);
    // An unrelated body, which destroy must leave in the force.
    force->addBody(stranger);

    net->addDynamicBodiesTo(force);
    // The 30 dynamic nodes plus the stranger make 31.
    EXPECT_EQ(force->getBodies().size(), 31u);
    EXPECT_EQ(net->getDynamicBodies().size(), 30u);

    net->update(0.02f);
    ASSERT_NE(net->getDrawNode(), nullptr);
    EXPECT_GT(net->getDrawNode()->getTriangleCount(), 0);

    net->destroy();
    EXPECT_TRUE(net->getRows().empty());
    EXPECT_TRUE(net->getDrawnJoints().empty());
    EXPECT_EQ(net->getDrawNode()->getTriangleCount(), 0);
    // Destroy takes out the net's bodies and only those.
    ASSERT_EQ(force->getBodies().size(), 1u);
    EXPECT_EQ(force->getBodies().front(), stranger);
    net->update(0.02f);
    EXPECT_EQ(net->getDrawNode()->getTriangleCount(), 0) << "nothing is drawn after destroy";
}

TEST_F(XJNetTest, EveryFrameRedrawsSixtySegmentsWhereTheBodiesAre) {
    dk::DrawNode* drawing = net->getDrawNode();
    ASSERT_NE(drawing, nullptr);
    EXPECT_EQ(drawing->getParent(), net.get());
    // The draw node is empty until the first update.
    EXPECT_EQ(drawing->getTriangleCount(), 0);
    constexpr int kPerSegment = 18;
    for (int frame = 0; frame < 3; ++frame) {
        run(0.2f);
        net->update(kStep);
        // 18 triangles per segment, times 60, on every frame: the count does not build up, so each
        // update starts from an empty drawing.
        EXPECT_EQ(drawing->getTriangleCount(), 60 * kPerSegment) << "frame " << frame;
    }
    // The last drawing follows the bodies: each segment's band surrounds its joint's two ends.
    const auto* v = drawing->getTriangleVertices();
    // Triangles k * 18 to k * 18 + 17 belong to drawn joint k, in getDrawnJoints() order.
    for (std::size_t k = 0; k < net->getDrawnJoints().size(); ++k) {
        b2Joint* joint = net->getDrawnJoints()[k];
        float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
        for (int i = 0; i < kPerSegment; ++i) {
            const auto& p = v[k * kPerSegment + i].vertices;
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        }
        for (b2Body* body : {joint->GetBodyA(), joint->GetBodyB()}) {
            const dk::Vec2 p = pointsOf(body);
            EXPECT_GE(p.x, minX);
            EXPECT_LE(p.x, maxX);
            EXPECT_GE(p.y, minY);
            EXPECT_LE(p.y, maxY);
        }
        // A band of radius 0.7 with round ends, no wider.
        EXPECT_LE(maxX - minX, std::abs(pointsOf(joint->GetBodyA()).x - pointsOf(joint->GetBodyB()).x) + 4.0f * 0.7f);
    }
    // Strands are opaque white.
    const auto c = v[0].colors;
    EXPECT_EQ(c.r, 255);
    EXPECT_EQ(c.g, 255);
    EXPECT_EQ(c.b, 255);
    EXPECT_EQ(c.a, 255);
}

TEST(XJNet, ANetLetGoWithoutDestroyLeavesNoBodiesInAForce) {
    b2World world(b2Vec2(0.0f, -9.8f));
    auto force = std::make_shared<XJWorldForce>();
    force->initWithDefinition(XJForceModel{});
    {
        auto net = XJNet::create();
        ASSERT_TRUE(net->init(kOrigin, &world, kPtm));
        net->addDynamicBodiesTo(force);
        EXPECT_EQ(force->getBodies().size(), 30u);
    }
    // Letting the net go without destroy still empties the force.
    EXPECT_TRUE(force->getBodies().empty());

    // A force that went first is simply skipped.
    auto net = XJNet::create();
    ASSERT_TRUE(net->init(dk::Vec2(400.0f, 400.0f), &world, kPtm));
    net->addDynamicBodiesTo(force);
    // The force goes first; destroy must cope with a force that is already gone.
    force.reset();
    net->destroy();
}

TEST(XJNet, NoLatticeWithoutAWorldOrAPtmOrTwice) {
    b2World world(b2Vec2(0.0f, -9.8f));
    auto net = XJNet::create();
    // A null world or a ptm of zero fails and makes no bodies.
    EXPECT_FALSE(net->init(kOrigin, nullptr, kPtm));
    EXPECT_FALSE(net->init(kOrigin, &world, 0));
    EXPECT_EQ(world.GetBodyCount(), 0);
    EXPECT_FLOAT_EQ(net->getLineRadius(), 2.0f);
    ASSERT_TRUE(net->init(kOrigin, &world, kPtm));
    // A second init fails and leaves the 36 bodies of the first one.
    EXPECT_FALSE(net->init(kOrigin, &world, kPtm));
    EXPECT_EQ(world.GetBodyCount(), 36);
}

}  // namespace
