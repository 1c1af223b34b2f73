// Reading the shape property list: scaling, the name fallback, replacement by a later body, and
// files that are refused whole.
#include <gtest/gtest.h>

#include <fstream>

#include "game/match/world/XJShapeCache.h"
#include "tests/game/match/MatchTestResources.h"
#include "tests/support/TestPaths.h"

namespace {

// The type and body strings are spliced in without escaping, so tests can write malformed entries;
// density 1, restitution 0.5 and friction 0.2 are fixed.
std::string fixture(const std::string& type, const std::string& body) {
    return "<dict><key>density</key><real>1</real><key>restitution</key><real>0.5</real>"
           "<key>friction</key><real>0.2</real><key>tag</key><integer>0</integer><key>group</key><integer>0</integer>"
           "<key>category_mask</key><integer>1</integer><key>collision_mask</key><integer>65535</integer>"
           "<key>contact_test_mask</key><integer>0</integer><key>fixture_type</key><string>" +
        type + "</string>" + body + "</dict>";
}

// The radius and position are raw strings, so values such as "nan", "inf" and "{nan,0}" can be
// written.
std::string circle(const std::string& radius, const std::string& position) {
    return fixture("CIRCLE",
                   "<key>circle</key><dict><key>radius</key><real>" + radius + "</real><key>position</key><string>" +
                       position + "</string></dict>");
}

// Writes a single polygon, wrapped in the polygons array of arrays.
std::string polygon(const std::vector<std::string>& points) {
    std::string inner;
    for (const auto& p : points) inner += "<string>" + p + "</string>";
    return fixture("POLYGON", "<key>polygons</key><array><array>" + inner + "</array></array>");
}

// The anchor can be left out to build the missing-anchor case; an empty fixtures string gives a
// body with no fixtures.
std::string body(const std::string& fixtures, bool withAnchor = true) {
    return std::string("<dict>") + (withAnchor ? "<key>anchorpoint</key><string>{0.5,0.5}</string>" : "") +
        "<key>is_dynamic</key><true/><key>affected_by_gravity</key><true/>"
        "<key>allows_rotation</key><false/><key>linear_damping</key><real>0</real>"
        "<key>angular_damping</key><real>0.1</real><key>velocity_limit</key><real>0</real>"
        "<key>angular_velocity_limit</key><real>0</real><key>fixtures</key><array>" +
        fixtures + "</array></dict>";
}

// Only the first match is replaced. In a circle body, the first "<real>1</real>" is the density
// and the first "<real>0.1</real>" is the angular damping, because each comes before any later
// match.
std::string replaced(std::string text, const std::string& what, const std::string& with) {
    const auto at = text.find(what);
    if (at != std::string::npos) text.replace(at, what.size(), with);
    return text;
}

// The metadata format defaults to 1, and each name and body pair becomes one key under bodies.
std::string writePlist(const std::string& name, const std::vector<std::pair<std::string, std::string>>& bodies,
                       int format = 1) {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>metadata</key><dict>"
        "<key>format</key><integer>" +
        std::to_string(format) + "</integer></dict><key>bodies</key><dict>";
    for (const auto& [n, b] : bodies) text += "<key>" + n + "</key>" + b;
    text += "</dict></dict></plist>\n";
    const auto path = dk::test::makeTempDir("shapecache") + "/" + name;
    std::ofstream(path) << text;
    return path;
}

class XJShapeCacheTest : public ::testing::Test {
protected:
    // The cache is a single shared instance, so it is emptied both before and after each test.
    void SetUp() override { XJShapeCache::getInstance()->removeAllShapes(); }
    void TearDown() override { XJShapeCache::getInstance()->removeAllShapes(); }
    XJShapeCache* cache = XJShapeCache::getInstance();
};

// The scale divides: radius 40 becomes 20, position (10, -6) becomes (5, -3) and vertex (20, 10)
// becomes (10, 5), while the anchor stays at 0.5.
TEST_F(XJShapeCacheTest, ScalesPositionsRadiiAndVerticesButNotTheAnchor) {
    const auto path = writePlist(
        "a.plist", {{"hoop", body(circle("40", "{10,-6}"))}, {"block", body(polygon({"{abc}", "{20,0}", "{20,10}"}))}});
    ASSERT_TRUE(cache->addShapesWithFile(path, 2.0f));
    auto* hoop = cache->findBody("hoop");
    ASSERT_NE(hoop, nullptr);
    EXPECT_EQ(hoop->anchorPoint.x, 0.5f);
    EXPECT_TRUE(hoop->isDynamic);
    EXPECT_FALSE(hoop->allowsRotation);
    EXPECT_FLOAT_EQ(hoop->angularDamping, 0.1f);
    ASSERT_EQ(hoop->fixtures.size(), 1u);
    EXPECT_EQ(hoop->fixtures[0]->kind, XJShapeCache::FixtureData::circle);
    EXPECT_EQ(hoop->fixtures[0]->circleRadius, 20.0f);
    EXPECT_EQ(hoop->fixtures[0]->circlePosition.x, 5.0f);
    EXPECT_EQ(hoop->fixtures[0]->circlePosition.y, -3.0f);
    EXPECT_EQ(hoop->fixtures[0]->collisionMask, 65535);

    auto* block = cache->findBody("block");
    ASSERT_NE(block, nullptr);
    const auto* poly = block->fixtures[0]->polygons.at(0).get();
    EXPECT_EQ(poly->vertexCount, 3);
    EXPECT_EQ(poly->vertices[0].x, 0.0f);  // {abc} reads as (0, 0)
    EXPECT_EQ(poly->vertices[0].y, 0.0f);
    EXPECT_EQ(poly->vertices[2].x, 10.0f);
    EXPECT_EQ(poly->vertices[2].y, 5.0f);
}

TEST_F(XJShapeCacheTest, FindBodyFallsBackToTheNameWithoutExtensionAndLaterBodiesReplace) {
    ASSERT_TRUE(cache->addShapesWithFile(writePlist("a.plist", {{"hoop", body(circle("10", "{0,0}"))}}), 1.0f));
    // The lookup drops one extension, so "hoop.png" finds "hoop"; "hoop.png.bak" drops to
    // "hoop.png", which does not exist yet, so it gives null.
    EXPECT_EQ(cache->findBody("hoop.png"), cache->findBody("hoop"));
    EXPECT_EQ(cache->findBody("rim.png"), nullptr);
    EXPECT_EQ(cache->findBody("hoop.png.bak"), nullptr);

    ASSERT_TRUE(cache->addShapesWithFile(
        writePlist("b.plist", {{"hoop.png", body(circle("30", "{0,0}"))}, {"hoop", body(circle("20", "{0,0}"))}}),
        1.0f));
    // Once both names exist exactly, each finds its own body, and the later file's "hoop" (radius
    // 20) has replaced the first one's (radius 10).
    EXPECT_EQ(cache->findBody("hoop.png")->fixtures[0]->circleRadius, 30.0f);
    EXPECT_EQ(cache->findBody("hoop")->fixtures[0]->circleRadius, 20.0f);
    // A body with no fixtures is accepted and keeps an empty fixture list.
    ASSERT_TRUE(cache->addShapesWithFile(writePlist("c.plist", {{"empty", body("")}}), 1.0f));
    ASSERT_NE(cache->findBody("empty"), nullptr);
    EXPECT_TRUE(cache->findBody("empty")->fixtures.empty());
}

TEST_F(XJShapeCacheTest, RefusedFilesAddNothing) {
    const std::string good = body(circle("10", "{0,0}"));
    struct Case {
        const char* name;
        std::string path;
    };
    // Most cases pair a good body "a" with a bad body "z". Finding neither afterwards shows that a
    // file is refused whole, not body by body.
    const Case cases[] = {
        {"lower-case type", writePlist("l.plist", {{"a", good}, {"z", body(fixture("polygon", ""))}})},
        {"trailing blank", writePlist("t.plist", {{"a", good}, {"z", body(fixture("CIRCLE ", ""))}})},
        {"format 2", writePlist("f.plist", {{"a", good}}, 2)},
        {"missing anchor", writePlist("m.plist", {{"a", good}, {"z", body("", false)}})},
        {"circle without dict", writePlist("c.plist", {{"a", good}, {"z", body(fixture("CIRCLE", ""))}})},
        {"9 points",
         writePlist("n.plist",
                    {{"a", good},
                     {"z",
                      body(polygon({"{10,0}", "{8,6}", "{3,9}", "{-2,9}", "{-7,7}", "{-10,2}", "{-9,-4}", "{-5,-9}",
                                    "{4,-9}"}))}})},
        {"2 points", writePlist("p.plist", {{"a", good}, {"z", body(polygon({"{0,0}", "{1,0}"}))}})},
        {"collinear", writePlist("q.plist", {{"a", good}, {"z", body(polygon({"{0,0}", "{1,0}", "{2,0}"}))}})},
        {"missing file", "/nonexistent/shapes.plist"},
        {"radius not a number", writePlist("r1.plist", {{"a", good}, {"z", body(circle("nan", "{0,0}"))}})},
        {"infinite radius", writePlist("r2.plist", {{"a", good}, {"z", body(circle("inf", "{0,0}"))}})},
        {"radius of zero", writePlist("r3.plist", {{"a", good}, {"z", body(circle("0", "{0,0}"))}})},
        {"negative radius", writePlist("r4.plist", {{"a", good}, {"z", body(circle("-3", "{0,0}"))}})},
        {"circle position not a number", writePlist("r5.plist", {{"a", good}, {"z", body(circle("3", "{nan,0}"))}})},
        {"density not a number",
         writePlist("d.plist",
                    {{"a", good}, {"z", replaced(body(circle("3", "{0,0}")), "<real>1</real>", "<real>nan</real>")}})},
        {"infinite anchor",
         writePlist("e.plist", {{"a", good}, {"z", replaced(body(circle("3", "{0,0}")), "{0.5,0.5}", "{inf,0.5}")}})},
        {"damping not a number",
         writePlist(
             "g.plist",
             {{"a", good}, {"z", replaced(body(circle("3", "{0,0}")), "<real>0.1</real>", "<real>-nan</real>")}})},
    };
    // The same checks run for the missing file and the format 2 case, where "z" was never written.
    for (const auto& c : cases) {
        EXPECT_FALSE(cache->addShapesWithFile(c.path, 1.0f)) << c.name;
        EXPECT_EQ(cache->findBody("a"), nullptr) << c.name;
        EXPECT_EQ(cache->findBody("z"), nullptr) << c.name;
    }
}

TEST_F(XJShapeCacheTest, TheShippedShapesLoad) {
    matchtest::ScopedSearchPaths paths({matchtest::resDir()});
    // The shipped list is loaded at scale 2, and each sprite name is looked up with its extension.
    ASSERT_TRUE(cache->addShapesWithFile("shapes/shapes.plist", 2.0f));
    for (const char* name : {"sword.png", "banana.png", "ball_rugby.png", "ball8.png"}) {
        auto* b = cache->findBody(name);
        ASSERT_NE(b, nullptr) << name;
        EXPECT_FALSE(b->fixtures.empty()) << name;
    }
}

}  // namespace
