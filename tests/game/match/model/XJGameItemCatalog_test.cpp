// The catalogue: balls, field list files, meteorites, online levels, and the field layouts.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/match/model/XJGameItemCatalog.h"
#include "game/match/world/XJShapeCache.h"
#include "tests/game/match/MatchTestResources.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPaths.h"

namespace {

// A folder with fields/<name> holding `text`, searched before the generated resources.
class LayoutDir {
public:
    LayoutDir() : dir_(dk::test::makeTempDir("layouts")), paths_({dir_, matchtest::resDir()}) {
        std::filesystem::create_directories(dir_ + "/fields");
    }
    // Only the bare name is returned, so callers prefix "fields/" for parseFields but pass it as
    // it is to loadFieldLayout.
    std::string write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ + "/fields/" + name) << text;
        // The path cache is cleared after each write so that a name written again, as deep.json is
        // in the nesting test, is looked up afresh.
        dk::FileUtils::getInstance()->clearPathCache();
        return name;
    }
    std::string path(const std::string& name) const { return dir_ + "/fields/" + name; }

private:
    // dir_ must stay declared before paths_, because paths_ is built from dir_ in the initializer
    // list and members are initialized in declaration order.
    std::string dir_;
    matchtest::ScopedSearchPaths paths_;
};

// The single static body keyed SBBasketHoop at (1000, 300) with a circle of radius 5; the layout
// tests include it because a layout without it is refused, as in the "no hoop" case.
const char* kHoop =
    "{\"body\": {\"flag\": \"static\", \"key\": \"SBBasketHoop\", \"dx\": 1000, \"dy\": 300, "
    "\"shape\": {\"cr\": 5}}}";

TEST(XJGameItemCatalog, BallsAreBuiltOnceAndZeroAndFourDifferOnlyInRestitution) {
    const auto& a = XJGameItemCatalog::getBalls();
    const auto& b = XJGameItemCatalog::getBalls();
    ASSERT_EQ(a.size(), 6u);
    EXPECT_EQ(&a, &b);
    const auto& b0 = a[0]->body;
    const auto& b4 = a[4]->body;
    EXPECT_EQ(b0.restitution, 0.5f);
    EXPECT_EQ(b4.restitution, 0.9f);
    EXPECT_EQ(b0.image, b4.image);
    EXPECT_EQ(b0.density, b4.density);
    EXPECT_EQ(b0.friction, b4.friction);
    EXPECT_EQ(b0.shape.radius, 19.0f);
    EXPECT_EQ(b4.shape.radius, 19.0f);
    EXPECT_EQ(b0.scale, b4.scale);
    EXPECT_EQ(b0.key, "ball");
    EXPECT_EQ(a[5]->body.image, "ball8.png");
    EXPECT_EQ(b0.position.x, 750.0f);
    EXPECT_EQ(b0.position.y, 375.0f);
}

// The vertices for "banana.png" come from the body named banana in the shared shape cache: the
// first polygon of its first fixture, each coordinate multiplied by the scale passed, here 2; an
// image with no body gives no vertices.
TEST(XJGameItemCatalog, ShapeVerticesComeFromTheFirstFixtureTimesTheScale) {
    matchtest::ScopedSearchPaths paths({matchtest::resDir()});
    auto* cache = XJShapeCache::getInstance();
    // The cache is emptied at both ends so this test neither depends on nor leaves behind shapes
    // from other tests.
    cache->removeAllShapes();
    ASSERT_TRUE(cache->addShapesWithFile("shapes/shapes.plist", 2.0f));
    const auto* body = cache->findBody("banana");
    ASSERT_NE(body, nullptr);
    const auto shape = XJGameItemCatalog::getShapeVertices("banana.png", 2.0f);
    const auto& raw = body->fixtures[0]->polygons[0]->vertices;
    ASSERT_EQ(shape.vertices.size(), raw.size());
    EXPECT_FLOAT_EQ(shape.vertices[0].x, raw[0].x * 2.0f);
    EXPECT_TRUE(XJGameItemCatalog::getShapeVertices("nothing.png", 1.0f).vertices.empty());
    cache->removeAllShapes();
}

// Of the eight entries, only a, b and c survive: noTime lacks maxTime, badType gives paidGame as a
// number, and up, zero and huge have gravity that points up, is zero, or lies beyond float range.
TEST(XJGameItemCatalog, ParseFieldsReadsTypesDefaultsAndSkipsMalformedElements) {
    LayoutDir dir;
    const std::string base =
        "\"img\": \"f.png\", \"fileName\": \"f.json\", \"minCanastas\": 3, \"maxAttempts\": 5, "
        "\"numBallsAttempt\": 2, \"maxTime\": 60, \"minScore\": -1";
    const auto name = dir.write(
        "list.json",
        "{\"fields\": ["
        "{\"key\": \"a\", \"fieldType\": \"Storm\", " +
            base +
            "},"
            "{\"key\": \"b\", \"fieldType\": \"storm\", \"paidGame\": true, \"gravity\": -5, \"ballLifeTime\": 6, "
            "\"bonusTime\": 10, \"cleanShot\": true, \"changingForces\": true, \"hoopInMotion\": {\"timeH\": 2, "
            "\"maxIncreaseX\": 30}, " +
            base +
            "},"
            "{\"key\": \"noTime\", \"fieldType\": \"classic\", \"img\": \"f.png\", \"fileName\": \"f.json\", "
            "\"minCanastas\": 3, \"maxAttempts\": 5, \"numBallsAttempt\": 2, \"minScore\": -1},"
            "{\"key\": \"badType\", \"fieldType\": \"classic\", \"paidGame\": 1, " +
            base +
            "},"
            "{\"key\": \"up\", \"fieldType\": \"classic\", \"gravity\": 9.8, " +
            base +
            "},"
            "{\"key\": \"zero\", \"fieldType\": \"classic\", \"gravity\": 0, " +
            base +
            "},"
            "{\"key\": \"huge\", \"fieldType\": \"classic\", \"gravity\": -1e300, " +
            base +
            "},"
            "{\"key\": \"c\", \"fieldType\": \"jupiter\", " +
            base +
            "}"
            "]}");
    XJGameItemCatalog::Fields list;
    XJGameItemCatalog::parseFields("fields/" + name, list);
    ASSERT_EQ(list.size(), 3u);
    const auto& a = *list[0];
    EXPECT_EQ(a.key, "a");
    // fieldType must match exactly, so "Storm" falls back to classic; absent optional keys give
    // rewardedVideo false, bonus time 0, no clean shot, no changing forces, no moving hoop and a
    // ball lifetime of 4.
    EXPECT_EQ(a.field.type, XJFieldModel::classic);
    EXPECT_FALSE(a.rewardedVideo);
    EXPECT_EQ(a.field.bonusTime, 0);
    EXPECT_FALSE(a.field.cleanShot);
    EXPECT_FALSE(a.field.changingForces);
    EXPECT_FALSE(a.field.hoopInMotion);
    EXPECT_EQ(a.field.gravity, -9.8f);  // absent: the match default, not 0
    EXPECT_EQ(a.field.ballLifeTime, 4.0f);
    EXPECT_EQ(a.field.minBaskets, 3);
    EXPECT_EQ(a.field.ballsPerAttempt, 2);
    EXPECT_EQ(a.field.fileName, "f.json");
    // Title and description are derived from the key: for key a, they are FIELD_A and field_a_d.
    EXPECT_EQ(a.title, "FIELD_A");
    EXPECT_EQ(a.description, "field_a_d");

    const auto& b = *list[1];
    EXPECT_EQ(b.field.type, XJFieldModel::storm);
    // paidGame true sets rewardedVideo, and a hoopInMotion object turns the flag on and supplies
    // timeH and maxIncreaseX, while the absent delay stays 0.
    EXPECT_TRUE(b.rewardedVideo);
    EXPECT_EQ(b.field.gravity, -5.0f);
    EXPECT_EQ(b.field.ballLifeTime, 6.0f);
    EXPECT_EQ(b.field.bonusTime, 10);
    EXPECT_TRUE(b.field.cleanShot);
    EXPECT_TRUE(b.field.changingForces);
    EXPECT_TRUE(b.field.hoopInMotion);
    EXPECT_EQ(b.field.timeH, 2.0f);
    EXPECT_EQ(b.field.maxIncreaseX, 30.0f);
    EXPECT_EQ(b.field.delay, 0.0f);
    EXPECT_EQ(list[2]->field.type, XJFieldModel::jupiter);

    // A truncated file and a missing one both add nothing to the list.
    XJGameItemCatalog::Fields none;
    XJGameItemCatalog::parseFields("fields/" + dir.write("broken.json", "{\"fields\": ["), none);
    XJGameItemCatalog::parseFields("fields/missing.json", none);
    EXPECT_TRUE(none.empty());
}

// A list file nested deeper than any JSON reader accepts is malformed as a whole: nothing is read
// from it, and the process survives it.
TEST(XJGameItemCatalog, ParseFieldsRefusesDeeplyNestedFiles) {
    // The same field is first read from a plain file, so the empty results below are caused by the
    // nesting alone.
    LayoutDir dir;
    const std::string field =
        "{\"key\": \"a\", \"fieldType\": \"classic\", \"img\": \"f.png\", \"fileName\": \"f.json\", "
        "\"minCanastas\": 3, \"maxAttempts\": 5, \"numBallsAttempt\": 2, \"maxTime\": 60, \"minScore\": -1}";
    XJGameItemCatalog::Fields readable;
    XJGameItemCatalog::parseFields("fields/" + dir.write("plain.json", "{\"fields\": [" + field + "]}"), readable);
    ASSERT_EQ(readable.size(), 1u);

    // Nesting refuses the whole file whether it is the entire document or sits 200 levels deep
    // under a sibling key "x" beside a valid fields array.
    for (const std::string& text : {dk::test::deeplyNestedJson(),
                                    "{\"fields\": [" + field + "], \"x\": " + dk::test::deeplyNestedJson(200) + "}"}) {
        XJGameItemCatalog::Fields list;
        XJGameItemCatalog::parseFields("fields/" + dir.write("deep.json", text), list);
        EXPECT_TRUE(list.empty());
    }
}

// An entry with two or more balls per attempt is kept only if its layout gives two spawn areas or
// cannot be read: one.json gives only the hoop's single area, so twoOnOne and threeOnOne are
// dropped.
TEST(XJGameItemCatalog, TwoBallEntriesNeedALayoutWithTwoSpawnAreas) {
    LayoutDir dir;
    const std::string spawn = "{\"shape\": {\"v\": [0,0,100,0,100,50,0,50]}, \"x\": 200, \"y\": 10}";
    dir.write("one.json", std::string("{\"bodies\": [") + kHoop + "]}");
    dir.write("two.json", std::string("{\"bodies\": [") + kHoop + "], \"spawns\": [" + spawn + ", " + spawn + "]}");
    // Builds a complete field entry in which only the key, the layout file and the balls per
    // attempt vary.
    auto entry = [](const char* key, const char* layout, int balls) {
        return std::string("{\"key\": \"") + key +
            "\", \"fieldType\": \"classic\", \"img\": \"f.png\", \"fileName\": \"" + layout +
            "\", \"minCanastas\": 3, \"maxAttempts\": 5, \"numBallsAttempt\": " + std::to_string(balls) +
            ", \"maxTime\": 60, \"minScore\": -1}";
    };
    // A layout that cannot be read is the match build's to report, not the catalogue's.
    const std::string text = "{\"fields\": [" + entry("oneBall", "one.json", 1) + ", " +
        entry("twoOnOne", "one.json", 2) + ", " + entry("threeOnOne", "one.json", 3) + ", " +
        entry("twoOnTwo", "two.json", 2) + ", " + entry("twoUnread", "absent.json", 2) + "]}";
    XJGameItemCatalog::Fields list;
    XJGameItemCatalog::parseFields("fields/" + dir.write("list.json", text), list);
    std::vector<std::string> keys;
    for (const auto& item : list) keys.push_back(item->key);
    // The survivors keep their input order.
    EXPECT_EQ(keys, (std::vector<std::string>{"oneBall", "twoOnTwo", "twoUnread"}));
    // The reader only looked at the layout: the item's world lists stay for the match to fill.
    for (const auto& item : list) EXPECT_TRUE(item->spawnAreas.empty()) << item->key;
}

// Each shipped field and challenge loads its layout into a copy, so the catalogue's own items are
// left untouched; each layout must give at least one spawn area, and two for fields with two or
// more balls per attempt.
TEST(XJGameItemCatalog, ShippedCataloguesLoad) {
    matchtest::ScopedSearchPaths paths({matchtest::resDir()});
    const auto& fields = XJGameItemCatalog::getFields();
    ASSERT_FALSE(fields.empty());
    EXPECT_FALSE(XJGameItemCatalog::getChallenges().empty());
    for (const auto* list : {&fields, &XJGameItemCatalog::getChallenges()}) {
        for (const auto& item : *list) {
            XJGameItemField copy = *item;
            EXPECT_TRUE(XJGameItemCatalog::loadFieldLayout(copy.field.fileName, copy)) << copy.field.fileName;
            EXPECT_FALSE(copy.spawnAreas.empty()) << copy.field.fileName;
            if (copy.field.ballsPerAttempt >= 2) {
                EXPECT_GE(copy.spawnAreas.size(), 2u) << copy.field.fileName;
            }
        }
    }
}

// getObstacles keeps one growing list across calls: (1, 10) builds ten items, repeating it returns
// the same items, (2, 3) appends three to make 13, and later calls with (5, 4) and (2, 3) leave it
// at 13.
TEST(XJGameItemCatalog, MeteoritesAreBuiltOncePerKindWithinTheirRanges) {
    // Seeding std::rand fixes its sequence so a failing run can be repeated; the checks below test
    // ranges rather than exact values.
    std::srand(7);
    const auto& first = XJGameItemCatalog::getObstacles(1, 10);
    ASSERT_EQ(first.size(), 10u);
    // keep is a copy of the returned list, so comparing against it shows that the second call
    // hands back the very same items.
    const auto keep = first;
    const auto& again = XJGameItemCatalog::getObstacles(1, 10);
    ASSERT_EQ(again.size(), 10u);
    for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(again[i], keep[i]);
    EXPECT_EQ(XJGameItemCatalog::getObstacles(2, 3).size(), 13u);
    EXPECT_EQ(XJGameItemCatalog::getObstacles(5, 4).size(), 13u);
    EXPECT_EQ(XJGameItemCatalog::getObstacles(2, 3).size(), 13u);

    const auto& all = XJGameItemCatalog::getObstacles(1, 10);
    for (std::size_t i = 0; i < all.size(); ++i) {
        const auto& m = all[i]->obstacle;
        // The first ten items are kind 1 and the last three kind 2, and the key index restarts per
        // kind, so obstacle_m0 to obstacle_m2 appear twice.
        EXPECT_EQ(all[i]->kind, i < 10 ? 1 : 2);
        EXPECT_EQ(m.kind, all[i]->kind);
        EXPECT_EQ(m.key, "obstacle_m" + std::to_string(i < 10 ? i : i - 10));
        // Positions and delays are whole numbers within x -350..-100, y 337..712 and delay 1..10;
        // spin magnitude lies in [0.5, 1.5) and duration in [5, 12).
        EXPECT_EQ(m.x, std::trunc(m.x));
        EXPECT_GE(m.x, -350.0f);
        EXPECT_LE(m.x, -100.0f);
        EXPECT_EQ(m.y, std::trunc(m.y));
        EXPECT_GE(m.y, 337.0f);
        EXPECT_LE(m.y, 712.0f);
        EXPECT_EQ(m.delay, std::trunc(m.delay));
        EXPECT_GE(m.delay, 1.0f);
        EXPECT_LE(m.delay, 10.0f);
        EXPECT_GE(std::fabs(m.angularVelocity), 0.5f);
        EXPECT_LT(std::fabs(m.angularVelocity), 1.5f);
        EXPECT_GE(m.duration, 5.0f);
        EXPECT_LT(m.duration, 12.0f);
        // Only two images occur: meteorite01 at scale 1, or meteorite00 scaled from 0.6 up to just
        // under 1.
        if (m.image == "jf_meteorite01.png") {
            EXPECT_EQ(m.scale, 1.0f);
        } else {
            EXPECT_EQ(m.image, "jf_meteorite00.png");
            EXPECT_GE(m.scale, 0.6f);
            EXPECT_LT(m.scale, 1.0f);
        }
    }
}

// There are three fixed levels, in order amateur, professional and superstar, numbered 1 to 3;
// each asks for two-player automatic matching, and only amateur allows a bot.
TEST(XJGameItemCatalog, OnlineLevelsCarryTheirRequestsAndOnlyAmateurAllowsASubstitute) {
    const auto& levels = XJGameItemCatalog::getOnlineLevels();
    ASSERT_EQ(levels.size(), 3u);
    const char* keys[] = {"amateur", "professional", "superstar"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(levels[i]->key, keys[i]);
        EXPECT_EQ(levels[i]->title, std::string("level ") + keys[i]);
        EXPECT_EQ(levels[i]->request.level, i + 1);
        EXPECT_EQ(levels[i]->request.group, keys[i]);
        EXPECT_EQ(levels[i]->request.allowBot, i == 0);
        EXPECT_EQ(levels[i]->request.minPlayers, 2);
        EXPECT_EQ(levels[i]->request.maxPlayers, 2);
        EXPECT_TRUE(levels[i]->request.autoMatch);
        EXPECT_FALSE(levels[i]->request.longerBotWait);
        EXPECT_FALSE(levels[i]->request.invitation);
    }
    EXPECT_EQ(levels[2]->image, "cup_gold.jpg");
}

// Only the force keyed exactly "storm" has its x changed, to a value from 7 to about 10, while its
// y stays 2; "Storm" keeps fx 10. Fifty loads sample the range repeatedly, and because each load
// replaces the forces there are still two.
TEST(XJFieldLayout, StormFactorAppliesOnlyToTheExactKey) {
    LayoutDir dir;
    const auto name = dir.write("storm.json",
                                std::string("{\"bodies\": [") + kHoop +
                                    "], \"forces\": [{\"key\": \"storm\", \"fx\": 10, \"fy\": 2},"
                                    "{\"key\": \"Storm\", \"fx\": 10, \"fy\": 2}]}");
    auto item = XJGameItemField::create("s", "storm", "s.png", false);
    for (int run = 0; run < 50; ++run) {
        ASSERT_TRUE(XJGameItemCatalog::loadFieldLayout(name, *item));
        ASSERT_EQ(item->forces.size(), 2u);
        EXPECT_GE(item->forces[0].forceX, 7.0f);
        EXPECT_LT(item->forces[0].forceX, 10.1f);
        EXPECT_EQ(item->forces[0].forceY, 2.0f);
        EXPECT_EQ(item->forces[1].forceX, 10.0f);
    }
}

// Without spawn entries, the one area is derived from the hoop at (1000, 300) as the points (1040,
// 300) and (1480, 220).
TEST(XJFieldLayout, SpawnAreasFromTheHoopOrFromSpawnEntries) {
    LayoutDir dir;
    auto item = XJGameItemField::create("f", "classic", "f.png", false);
    ASSERT_TRUE(XJGameItemCatalog::loadFieldLayout(dir.write("hoop.json", std::string("{\"bodies\": [") + kHoop + "]}"),
                                                   *item));
    ASSERT_EQ(item->spawnAreas.size(), 1u);
    EXPECT_EQ(item->spawnAreas[0][0].x, 1040.0f);
    EXPECT_EQ(item->spawnAreas[0][0].y, 300.0f);
    EXPECT_EQ(item->spawnAreas[0][1].x, 1480.0f);
    EXPECT_EQ(item->spawnAreas[0][1].y, 220.0f);
    ASSERT_EQ(item->staticBodies.size(), 1u);
    EXPECT_EQ(item->staticBodies[0].shape.radius, 5.0f);

    // An empty spawns array also falls back to the hoop, and the reload replaces spawnAreas
    // instead of appending, so there is still one.
    ASSERT_TRUE(XJGameItemCatalog::loadFieldLayout(
        dir.write("empty.json", std::string("{\"spawns\": [], \"bodies\": [") + kHoop + "]}"), *item));
    EXPECT_EQ(item->spawnAreas.size(), 1u);
    EXPECT_EQ(item->spawnAreas[0][0].x, 1040.0f);

    ASSERT_TRUE(XJGameItemCatalog::loadFieldLayout(
        dir.write("spawn.json",
                  std::string("{\"bodies\": [") + kHoop +
                      "], \"spawns\": [{\"shape\": {\"v\": [0,0,100,0,100,50,0,50]}, \"x\": 200, "
                      "\"y\": 10}]}"),
        *item));
    // A spawn entry shifts its shape by x and y: the corners (0, 0) and (100, 50) plus (200, 10)
    // give (200, 10) and (300, 60).
    ASSERT_EQ(item->spawnAreas.size(), 1u);
    EXPECT_EQ(item->spawnAreas[0][0].x, 200.0f);
    EXPECT_EQ(item->spawnAreas[0][0].y, 10.0f);
    EXPECT_EQ(item->spawnAreas[0][1].x, 300.0f);
    EXPECT_EQ(item->spawnAreas[0][1].y, 60.0f);
}

// A load clears edges, sensors and forces set beforehand, and turns each body other than the hoop
// into an obstacle.
TEST(XJFieldLayout, ObstacleEntriesAndSectionsReplaceTheLists) {
    LayoutDir dir;
    auto item = XJGameItemField::create("f", "classic", "f.png", false);
    item->edges.resize(3);
    item->sensors.resize(2);
    const auto name = dir.write(
        "obs.json",
        std::string("{\"bodies\": [") + kHoop +
            ", {\"img\": \"obs_wall.png\", \"key\": \"w\", \"fpx\": 9, \"imt\": true, \"dl\": 2, \"btf\": \"both\", "
            "\"btri\": \"t2\", \"body\": {\"flag\": \"teleport\", \"dx\": 10, \"dy\": 20, \"rot\": 1, \"av\": 2, "
            "\"imp\": 3, \"res\": 0.5, \"fri\": 0.25, \"shape\": {\"bw\": 4, \"bh\": 5}}},"
            "{\"img\": \"obs_spring.png\", \"key\": \"s\", \"dur\": 3, \"body\": {\"flag\": \"spring\", "
            "\"shape\": {\"v\": [0,0,10,0,10,10]}}},"
            "{\"img\": \"obs_bomb.png\", \"key\": \"x\", \"body\": {\"flag\": \"slime\"}}]}");
    ASSERT_TRUE(XJGameItemCatalog::loadFieldLayout(name, *item));
    EXPECT_TRUE(item->edges.empty());
    EXPECT_TRUE(item->sensors.empty());
    EXPECT_TRUE(item->forces.empty());
    ASSERT_EQ(item->obstacles.size(), 3u);
    const auto& t = item->obstacles[0];
    // The flag picks the kind (teleport 7, spring 4, slime 0), and the short keys fill fields: fpx
    // sets finalX while finalY stays 0, imt sets isMoving, dl sets delay, btf "both" sets
    // portalRole 3, btri sets portalTarget, and duration is -1 without dur.
    EXPECT_EQ(t.kind, 7);
    EXPECT_EQ(t.image, "obs_wall.png");
    EXPECT_EQ(t.key, "w");
    EXPECT_EQ(t.x, 10.0f);
    EXPECT_EQ(t.y, 20.0f);
    EXPECT_EQ(t.rotation, 1.0f);
    EXPECT_EQ(t.angularVelocity, 2.0f);
    EXPECT_EQ(t.impulse, 3.0f);
    EXPECT_EQ(t.restitution, 0.5f);
    EXPECT_EQ(t.friction, 0.25f);
    EXPECT_EQ(t.finalX, 9.0f);
    EXPECT_EQ(t.finalY, 0.0f);
    EXPECT_TRUE(t.isMoving);
    EXPECT_EQ(t.duration, -1.0f);
    EXPECT_EQ(t.delay, 2.0f);
    EXPECT_EQ(t.portalRole, 3);
    EXPECT_EQ(t.portalTarget, "t2");
    EXPECT_EQ(t.shape.width, 0.0f);  // a box is not taken for an obstacle
    EXPECT_FALSE(t.iA);
    EXPECT_EQ(t.scale, 1.0f);
    EXPECT_EQ(item->obstacles[1].kind, 4);
    EXPECT_EQ(item->obstacles[1].duration, 3.0f);
    EXPECT_EQ(item->obstacles[1].shape.vertices.size(), 3u);
    EXPECT_EQ(item->obstacles[2].kind, 0);
}

// Each refused case must leave ok.json's lists untouched (one static body, one spawn area, no
// edges), so a failed load never half-fills the item.
TEST(XJFieldLayout, MalformedOrMissingFilesLeaveTheListsAlone) {
    LayoutDir dir;
    const std::string hoop = kHoop;
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"no hoop", "{\"edges\": [{\"key\": \"EGround\", \"p\": [0,0,10,0]}]}"},
        {"not json", "{\"edges\": ["},
        {"spawn of two points", "{\"bodies\": [" + hoop + "], \"spawns\": [{\"shape\": {\"v\": [0,0,1,1]}}]}"},
        {"spawn without shape", "{\"bodies\": [" + hoop + "], \"spawns\": [{\"x\": 1}]}"},
        {"body without body", "{\"bodies\": [" + hoop + ", {\"img\": \"a\", \"key\": \"b\"}]}"},
        {"body without flag", "{\"bodies\": [" + hoop + ", {\"body\": {}}]}"},
        {"obstacle without img", "{\"bodies\": [" + hoop + ", {\"key\": \"b\", \"body\": {\"flag\": \"wall\"}}]}"},
        {"obstacle with numeric key",
         "{\"bodies\": [" + hoop + ", {\"img\": \"a\", \"key\": 1, \"body\": {\"flag\": \"wall\"}}]}"},
        {"bad edge", "{\"bodies\": [" + hoop + "], \"edges\": [{\"p\": \"x\"}]}"},
        {"a megabyte of nested arrays", dk::test::deeplyNestedJson()},
        {"a hoop beside nesting too deep",
         "{\"bodies\": [" + hoop + "], \"x\": " + dk::test::deeplyNestedJson(200) + "}"},
    };
    auto item = XJGameItemField::create("f", "classic", "f.png", false);
    ASSERT_TRUE(XJGameItemCatalog::loadFieldLayout(dir.write("ok.json", "{\"bodies\": [" + hoop + "]}"), *item));
    for (const auto& c : cases) {
        EXPECT_FALSE(XJGameItemCatalog::loadFieldLayout(dir.write(std::string(c.name) + ".json", c.text), *item))
            << c.name;
        EXPECT_EQ(item->staticBodies.size(), 1u) << c.name;
        EXPECT_EQ(item->spawnAreas.size(), 1u) << c.name;
        EXPECT_TRUE(item->edges.empty()) << c.name;
    }
    // A file that does not exist is refused in the same way and changes nothing.
    EXPECT_FALSE(XJGameItemCatalog::loadFieldLayout("missing.json", *item));
    EXPECT_EQ(item->staticBodies.size(), 1u);
}

}  // namespace
