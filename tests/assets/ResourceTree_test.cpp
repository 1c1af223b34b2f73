// The generated resource tree seen the way the game sees it: res/ beside the executable, read
// through the engine's file lookup.
#include "engine/core/base/Value.h"
#include "engine/core/files/FileUtils.h"
#include "engine/platform/linux/FileUtilsLinux.h"
#include "game/match/model/XJMatchResourceNames.h"
#include "tests/assets/GameData.h"

#include <gtest/gtest.h>

using namespace gamedata;

namespace {

class ResourceTree : public ::testing::Test {
protected:
    void SetUp() override {
        dk::FileUtils::destroyInstance();
        fu = static_cast<dk::FileUtilsLinux*>(dk::FileUtils::getInstance());
        ASSERT_NE(fu, nullptr);
        // The build folder stands where the executable does.
        fu->setBundlePath(resDir().parent_path().string());
        fu->setSearchPaths({"res"});
    }
    void TearDown() override { dk::FileUtils::destroyInstance(); }

    dk::FileUtilsLinux* fu = nullptr;
};

TEST_F(ResourceTree, ResolvesEveryDataFileAndLayoutTheGameNames) {
    std::vector<std::string> names(XJMatchResourceNames::kDataFiles.begin(), XJMatchResourceNames::kDataFiles.end());
    for (const auto& e : allItems()) names.push_back("fields/" + e->field.fileName);
    EXPECT_EQ(names.size(), XJMatchResourceNames::kDataFiles.size() + 23);
    for (const auto& n : names) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(fu->isFileExist(n));
        EXPECT_FALSE(fu->resolveFullPath(n).empty());
        EXPECT_GT(fu->getDataFromFile(n).getSize(), 0);
    }
}

TEST_F(ResourceTree, CataloguesReadThroughTheFileLookup) {
    for (const char* name : {"fields/main_fields.json", "fields/main_challenges.json"}) {
        XJGameItemCatalog::Fields list;
        XJGameItemCatalog::parseFields(name, list);
        EXPECT_FALSE(list.empty()) << name;
    }
}

TEST_F(ResourceTree, ShapesFileReadsAsTheEnginePropertyList) {
    // The shape cache reads the file through the engine's property-list reader.
    dk::ValueMap root = fu->getValueMapFromFile("shapes/shapes.plist");
    ASSERT_FALSE(root.empty());
    ASSERT_TRUE(root.count("metadata"));
    EXPECT_EQ(root.at("metadata").asValueMap().at("format").asInt(), 1);
    ASSERT_TRUE(root.count("bodies"));
    const dk::ValueMap& bodies = root.at("bodies").asValueMap();
    EXPECT_EQ(bodies.size(), 6u);
    for (const char* name : {"sword", "banana", "ball_rugby", "ball8", "jf_meteorite00", "jf_meteorite01"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(bodies.count(name));
        const dk::ValueMap& body = bodies.at(name).asValueMap();
        ASSERT_TRUE(body.count("fixtures"));
        const auto& fixtures = body.at("fixtures").asValueVector();
        ASSERT_FALSE(fixtures.empty());
        const std::string type = fixtures[0].asValueMap().at("fixture_type").asString();
        EXPECT_TRUE(type == "POLYGON" || type == "CIRCLE") << type;
    }
}

TEST(ResourceTreeFiles, HoldNoLeftOverTemporaryFiles) {
    // The generators write under a temporary name and rename: a left-over means a broken run.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(resDir())) {
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
    }
}

}  // namespace
