// The physics shapes file: the format the shape cache reads, every body the catalogue and the
// meteorites name, and polygons Box2D takes without aborting.
#include "tests/assets/GameData.h"

#include <gtest/gtest.h>

using namespace gamedata;

namespace {

const char* const kBodies[] = {"sword", "banana", "ball_rugby", "ball8", "jf_meteorite00", "jf_meteorite01"};

PlistValue loadShapes() {
    auto p = readPlist(readFile(resDir() / "shapes" / "shapes.plist"));
    return p ? *p : PlistValue{};
}

TEST(ShapesFile, IsFormatOneWithEveryBodyFullyDescribed) {
    const PlistValue root = loadShapes();
    ASSERT_EQ(root.kind, PlistValue::Dict);
    const PlistValue* meta = root.get("metadata");
    ASSERT_NE(meta, nullptr);
    ASSERT_NE(meta->get("format"), nullptr);
    EXPECT_EQ(meta->get("format")->number, 1);
    const PlistValue* bodies = root.get("bodies");
    ASSERT_NE(bodies, nullptr);
    EXPECT_EQ(bodies->dict.size(), std::size(kBodies));
    for (const auto& [name, body] : bodies->dict) {
        SCOPED_TRACE(name);
        // Every key of a body and of a fixture is required by the reader.
        for (const char* k : {"anchorpoint", "is_dynamic", "affected_by_gravity", "allows_rotation", "linear_damping",
                              "angular_damping", "velocity_limit", "angular_velocity_limit", "fixtures"}) {
            EXPECT_NE(body.get(k), nullptr) << k;
        }
        ASSERT_NE(body.get("anchorpoint"), nullptr);
        EXPECT_TRUE(pointFromText(body.get("anchorpoint")->text).has_value());
        ASSERT_NE(body.get("fixtures"), nullptr);
        ASSERT_FALSE(body.get("fixtures")->array.empty());
        for (const auto& f : body.get("fixtures")->array) {
            for (const char* k : {"density", "restitution", "friction", "tag", "group", "category_mask", "collision_mask",
                                  "contact_test_mask", "fixture_type"}) {
                EXPECT_NE(f.get(k), nullptr) << k;
            }
            ASSERT_NE(f.get("fixture_type"), nullptr);
            const std::string type = f.get("fixture_type")->text;
            ASSERT_TRUE(type == "POLYGON" || type == "CIRCLE") << type;
            if (type == "POLYGON") {
                ASSERT_NE(f.get("polygons"), nullptr);
                EXPECT_FALSE(f.get("polygons")->array.empty());
                for (const auto& poly : f.get("polygons")->array) {
                    for (const auto& pt : poly.array) EXPECT_TRUE(pointFromText(pt.text).has_value()) << pt.text;
                }
            } else {
                const PlistValue* c = f.get("circle");
                ASSERT_NE(c, nullptr);
                EXPECT_NE(c->get("radius"), nullptr);
                ASSERT_NE(c->get("position"), nullptr);
                EXPECT_TRUE(pointFromText(c->get("position")->text).has_value());
            }
        }
    }
}

TEST(ShapesFile, EveryNamedBodyBuildsAValidBox2DShapeTheSizeOfItsPicture) {
    const PlistValue root = loadShapes();
    // Where each frame's picture is drawn, in points of the picture (x right, y down), and the
    // picture's size: the body must cover what is drawn, centred as the sprite is (the file is
    // authored at twice the point size and read at half).
    struct Drawn {
        const char* name;
        float left, top, right, bottom, w, h;
    };
    const Drawn pictures[] = {
        {"sword", 1, 1, 99, 21, 100, 22},           {"banana", 1, 3, 59, 19.5f, 60, 30},
        {"ball_rugby", 1, 6.5f, 51, 27.5f, 52, 34}, {"ball8", 0.4f, 0.4f, 37.6f, 37.6f, 38, 38},
        {"jf_meteorite00", 2.1f, 2.3f, 67.3f, 68.1f, 72, 72}, {"jf_meteorite01", 2.4f, 3.5f, 45.5f, 45.1f, 48, 48}};
    for (const auto& [name, left, top, right, bottom, pw, ph] : pictures) {
        SCOPED_TRACE(name);
        auto shape = shapeFromPlist(root, name);
        ASSERT_TRUE(shape.has_value()) << "no usable first fixture";
        std::string why;
        auto b2shape = makeShape(*shape, kPtm, &why);
        ASSERT_NE(b2shape, nullptr) << why;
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
    const PlistValue root = loadShapes();
    const PlistValue* bodies = root.get("bodies");
    ASSERT_NE(bodies, nullptr);
    int polygons = 0;
    for (const auto& [name, body] : bodies->dict) {
        for (const auto& f : body.get("fixtures")->array) {
            const PlistValue* polys = f.get("polygons");
            if (!polys) continue;
            for (const auto& poly : polys->array) {
                std::vector<b2Vec2> v;
                for (const auto& pt : poly.array) {
                    auto p = pointFromText(pt.text);
                    ASSERT_TRUE(p.has_value());
                    v.emplace_back(p->x / 2.0f / kPtm, p->y / 2.0f / kPtm);
                }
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
    const PlistValue root = loadShapes();
    auto fields = loadCatalogue("main_challenges.json");
    Layout l;
    for (const auto& e : fields) {
        if (e.key == "weirdBalls") l = *readLayout(readFile(resDir() / "fields" / e.fileName));
    }
    ASSERT_FALSE(l.edges.empty());
    for (const char* name : {"sword", "banana", "ball_rugby", "ball8"}) {
        SCOPED_TRACE(name);
        auto w = buildWorld(l, -9.8f);
        auto shape = makeShape(*shapeFromPlist(root, name), kPtm);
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
        EXPECT_GT(p.y * kPtm, l.edges[0].p[0].y) << "fell through the ground";
        EXPECT_LT(p.y * kPtm, l.edges[0].p[0].y + 40) << "did not come down";
    }
}

}  // namespace
