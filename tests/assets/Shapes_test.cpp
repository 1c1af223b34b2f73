// The physics shapes file: the format the shape cache reads, every body the catalogue and the
// meteorites name, and polygons Box2D takes without aborting.
#include "tests/assets/GameData.h"

#include "engine/core/files/FileUtils.h"
#include "game/match/model/XJShapeCheck.h"

#include <gtest/gtest.h>

using namespace gamedata;

namespace {

const char* const kBodies[] = {"sword", "banana", "ball_rugby", "ball8", "jf_meteorite00", "jf_meteorite01"};

TEST(ShapesFile, LoadsWholeWithEveryNamedBody) {
    // The cache takes a file whole or not at all: any missing key, unknown fixture type or polygon
    // Box2D would refuse fails the load.
    XJShapeCache::getInstance()->removeAllShapes();
    ASSERT_TRUE(loadShapes());
    const auto root =
        dk::FileUtils::getInstance()->getValueMapFromFile((resDir() / "shapes" / "shapes.plist").string());
    ASSERT_TRUE(root.count("bodies"));
    EXPECT_EQ(root.at("bodies").asValueMap().size(), std::size(kBodies)) << "a body no code names";
    for (const char* name : kBodies) {
        SCOPED_TRACE(name);
        const auto* body = XJShapeCache::getInstance()->findBody(name);
        ASSERT_NE(body, nullptr);
        ASSERT_FALSE(body->fixtures.empty());
        for (const auto& f : body->fixtures) {
            if (f->kind == XJShapeCache::FixtureData::polygon) {
                EXPECT_FALSE(f->polygons.empty());
            } else {
                EXPECT_GT(f->circleRadius, 0);
            }
        }
    }
}

TEST(ShapesFile, EveryNamedBodyBuildsAValidBox2DShapeTheSizeOfItsPicture) {
    ASSERT_TRUE(loadShapes());
    // Where each frame's picture is drawn, in points of the picture (x right, y down), and the
    // picture's size: the body must cover what is drawn, centred as the sprite is (the file is
    // authored at twice the point size and read at half).
    struct Drawn {
        const char* name;
        float left, top, right, bottom, w, h;
    };
    const Drawn pictures[] = {{"sword", 1, 1, 99, 21, 100, 22},
                              {"banana", 1, 3, 59, 19.5f, 60, 30},
                              {"ball_rugby", 1, 6.5f, 51, 27.5f, 52, 34},
                              {"ball8", 0.4f, 0.4f, 37.6f, 37.6f, 38, 38},
                              {"jf_meteorite00", 2.1f, 2.3f, 67.3f, 68.1f, 72, 72},
                              {"jf_meteorite01", 2.4f, 3.5f, 45.5f, 45.1f, 48, 48}};
    for (const auto& [name, left, top, right, bottom, pw, ph] : pictures) {
        SCOPED_TRACE(name);
        const XJShapeModel shape = XJGameItemCatalog::getShapeVertices(name, 1.0f);
        ASSERT_TRUE(shape.radius > 0 || !shape.vertices.empty()) << "no usable first fixture";
        auto b2shape = XJUtilities::createShape(shape, kPtm, 1.0f);
        ASSERT_NE(b2shape, nullptr);
        b2AABB box;
        b2shape->ComputeAABB(&box, b2Transform(b2Vec2(0, 0), b2Rot(0)), 0);
        // Box2D's polygon skin adds about a point on every side.
        EXPECT_NEAR(box.lowerBound.x * kPtm, left - pw / 2, 3.0f);
        EXPECT_NEAR(box.upperBound.x * kPtm, right - pw / 2, 3.0f);
        EXPECT_NEAR(box.upperBound.y * kPtm, ph / 2 - top, 3.0f);
        EXPECT_NEAR(box.lowerBound.y * kPtm, ph / 2 - bottom, 3.0f);
    }
}

TEST(ShapesFile, EveryPolygonOfEveryFixturePassesTheCheck) {
    ASSERT_TRUE(loadShapes());
    int polygons = 0;
    for (const char* name : kBodies) {
        const auto* body = XJShapeCache::getInstance()->findBody(name);
        ASSERT_NE(body, nullptr) << name;
        for (const auto& f : body->fixtures) {
            for (const auto& poly : f->polygons) {
                std::vector<b2Vec2> v;
                for (const auto& p : poly->vertices) v.emplace_back(p.x / kPtm, p.y / kPtm);
                std::string why;
                EXPECT_TRUE(XJShapeCheck::checkPolygon(v.data(), int(v.size()), &why)) << name << ": " << why;
                ++polygons;
            }
        }
    }
    EXPECT_GT(polygons, 0);
}

TEST(ShapesFile, WeirdBallsFallAndComeToRestOnTheGround) {
    // Thrown as balls on the weird-balls field: each shape must behave as a body in a match world.
    ASSERT_TRUE(loadShapes());
    const Field weird = findItem("weirdBalls");
    ASSERT_NE(weird, nullptr);
    const XJGameItemField l = layoutOf(*weird);
    ASSERT_FALSE(l.edges.empty());
    for (const char* name : {"sword", "banana", "ball_rugby", "ball8"}) {
        SCOPED_TRACE(name);
        auto w = buildWorld(l, -9.8f);
        auto shape = XJUtilities::createShape(XJGameItemCatalog::getShapeVertices(name, 1.0f), kPtm, 1.0f);
        ASSERT_NE(shape, nullptr);
        b2BodyDef bd;
        bd.type = b2_dynamicBody;
        bd.position.Set(900.0f / kPtm, 400.0f / kPtm);
        bd.angularVelocity = 2.5f * b2_pi;
        b2Body* body = w->world->CreateBody(&bd);
        b2FixtureDef fd;
        fd.shape = shape.get();
        fd.density = 2.0f;
        fd.friction = 0.5f;
        fd.restitution = 0.3f;
        // The local player's ball filter, which the field's edges collide with.
        fd.filter.categoryBits = 2;
        fd.filter.maskBits = 122;
        body->CreateFixture(&fd);
        body->SetLinearVelocity(b2Vec2(-3, 4));
        for (int i = 0; i < 400; ++i) w->frame();
        const b2Vec2 p = body->GetPosition();
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
        EXPECT_GT(p.y * kPtm, l.edges[0].points[0].y) << "fell through the ground";
        EXPECT_LT(p.y * kPtm, l.edges[0].points[0].y + 40) << "did not come down";
    }
}

}  // namespace
