// Building a match context from the chosen field, its layout and the extra obstacles.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "game/match/model/XJGameConfiguration.h"
#include "game/match/model/XJGameItemCatalog.h"
#include "tests/game/match/MatchTestResources.h"
#include "tests/support/TestPaths.h"

namespace {

// The default configuration takes the first entry of the shipped field catalogue; the context
// built from it copies that field's key, file name and time limit, and its definitions are
// iterated in the order field, fieldBkgImg, gravity, with no other entries.
TEST(XJGameConfiguration, DefaultBuildsTheFirstShippedField) {
    matchtest::ScopedSearchPaths paths({matchtest::resDir()});
    auto config = XJGameConfiguration::createDefault();
    ASSERT_NE(config->fieldItem, nullptr);
    EXPECT_EQ(config->fieldItem, XJGameItemCatalog::getFields().front());
    auto context = config->createGameContext();
    ASSERT_NE(context, nullptr);
    const auto& model = context->model;
    EXPECT_EQ(model.field.key, config->fieldItem->field.key);
    EXPECT_EQ(model.field.fileName, config->fieldItem->field.fileName);
    EXPECT_EQ(model.field.maxTime, config->fieldItem->field.maxTime);
    ASSERT_EQ(model.definitions.size(), 3u);
    auto it = model.definitions.begin();
    EXPECT_EQ(it->first, "field");
    EXPECT_EQ(it->second, config->fieldItem->key);
    EXPECT_EQ((++it)->first, "fieldBkgImg");
    EXPECT_EQ(it->second, config->fieldItem->image);
    EXPECT_EQ((++it)->first, "gravity");
    // Gravity is stored as text with six decimals, so the default -9.8 reads back as "-9.800000".
    EXPECT_EQ(it->second, "-9.800000");
    // Edges and spawn areas come from the field's layout, while bodies stay empty and the context
    // starts in the created state, in local mode, with no tutorial and no players.
    EXPECT_FALSE(model.edges.empty());
    EXPECT_FALSE(model.field.spawnAreas.empty());
    EXPECT_TRUE(model.bodies.empty());
    EXPECT_EQ(context->state, XJMatchState::created);
    EXPECT_EQ(model.mode, XJMatchMode::local);
    EXPECT_FALSE(model.tutorial);
    EXPECT_TRUE(context->players.empty());
}

// one.json holds the hoop and one wall obstacle keyed "w", so without extraObstacles the ten
// meteorite items are ignored and only the layout's obstacle is present.
TEST(XJGameConfiguration, ExtraObstaclesFollowTheLayoutsOnlyWhenSet) {
    const auto dir = dk::test::makeTempDir("config");
    std::filesystem::create_directories(dir + "/fields");
    std::ofstream(dir + "/fields/one.json")
        << "{\"bodies\": [{\"body\": {\"flag\": \"static\", \"key\": \"SBBasketHoop\", \"dx\": 1000, \"dy\": 300}},"
           "{\"img\": \"obs_wall.png\", \"key\": \"w\", \"body\": {\"flag\": \"wall\"}}]}";
    matchtest::ScopedSearchPaths paths({dir});

    XJGameConfiguration config;
    config.fieldItem = XJGameItemField::create("f", "classic", "f.png", false);
    config.fieldItem->field.fileName = "one.json";
    // A gravity of -3.5 shows up in definitions as "-3.500000", which shows that the field item's
    // own gravity is used rather than the default.
    config.fieldItem->field.gravity = -3.5f;
    for (int i = 0; i < 10; ++i) {
        config.obstacleItems.push_back(
            XJGameItemObstacle::create("m" + std::to_string(i), "jf_meteorite01.png", false, 1, 1.0f));
    }
    auto off = config.createGameContext();
    ASSERT_EQ(off->model.obstacles.size(), 1u);
    EXPECT_EQ(off->model.definitions.at("gravity"), "-3.500000");

    // With the flag set, the meteorites follow the layout's obstacles: 1 + 10 = 11 entries, with
    // "w" first and "m9" last at index 10 carrying its kind 1.
    config.extraObstacles = true;
    auto on = config.createGameContext();
    ASSERT_EQ(on->model.obstacles.size(), 11u);
    EXPECT_EQ(on->model.obstacles[0].key, "w");
    EXPECT_EQ(on->model.obstacles[10].key, "m9");
    EXPECT_EQ(on->model.obstacles[10].kind, 1);

    // clearObstacles both turns the flag off and drops the items, so the next context is back to
    // the layout's single obstacle.
    config.clearObstacles();
    EXPECT_FALSE(config.extraObstacles);
    EXPECT_TRUE(config.obstacleItems.empty());
    EXPECT_EQ(config.createGameContext()->model.obstacles.size(), 1u);
}

// With no field item there is no context at all; with an empty file name the context takes the
// item's own edges and spawn areas as they stand, first none and then two edges and one area whose
// second point is (3, 4).
TEST(XJGameConfiguration, EmptyFileNameUsesTheItemsCurrentLists) {
    XJGameConfiguration config;
    EXPECT_EQ(config.createGameContext(), nullptr);
    config.fieldItem = XJGameItemField::create("f", "jupiter", "f.png", false);
    auto empty = config.createGameContext();
    EXPECT_TRUE(empty->model.edges.empty());
    EXPECT_EQ(empty->model.field.type, XJFieldModel::jupiter);
    config.fieldItem->edges.resize(2);
    config.fieldItem->spawnAreas.push_back({{1, 2}, {3, 4}});
    auto filled = config.createGameContext();
    EXPECT_EQ(filled->model.edges.size(), 2u);
    ASSERT_EQ(filled->model.field.spawnAreas.size(), 1u);
    EXPECT_EQ(filled->model.field.spawnAreas[0][1].x, 3.0f);
}

}  // namespace
