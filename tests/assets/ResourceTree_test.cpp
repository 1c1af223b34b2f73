// The generated resource tree seen the way the game sees it: res/ beside the executable, read
// through the engine's file lookup.
#include "engine/core/base/Value.h"
#include "engine/core/files/FileUtils.h"
#include "engine/platform/linux/FileUtilsLinux.h"
#include "engine/renderer/images/Image.h"
#include "game/flow/FakeOpponentNames.h"
#include "game/gui/XJScreenResourceNames.h"
#include "game/match/model/XJMatchResourceNames.h"
#include "tests/assets/GameData.h"

#include <gtest/gtest.h>

using namespace gamedata;

namespace {

// Each test gets its own file-lookup singleton, destroyed in SetUp and again in TearDown, so
// search paths changed by one test never reach another; the picture test depends on that, since it
// replaces the search paths for each resolution folder.
class ResourceTree : public ::testing::Test {
protected:
    void SetUp() override {
        // Dropped first so that the instance taken next carries none of the paths or bundle
        // location an earlier test left on it.
        dk::FileUtils::destroyInstance();
        // Taken as the Linux class because the next step calls its setBundlePath.
        fu = static_cast<dk::FileUtilsLinux*>(dk::FileUtils::getInstance());
        ASSERT_NE(fu, nullptr);
        // The build folder stands where the executable does.
        fu->setBundlePath(resDir().parent_path().string());
        // A relative search path, so every lookup below goes through the bundle path set above and
        // finds files the way the game would from its executable's folder.
        fu->setSearchPaths({"res"});
    }
    void TearDown() override { dk::FileUtils::destroyInstance(); }

    dk::FileUtilsLinux* fu = nullptr;
};

// Each name must pass three separate checks: the lookup sees the file, resolves it to a non-empty
// full path, and reads at least one byte from it.
TEST_F(ResourceTree, ResolvesEveryDataFileAndLayoutTheGameNames) {
    std::vector<std::string> names(XJMatchResourceNames::kDataFiles.begin(), XJMatchResourceNames::kDataFiles.end());
    for (const auto& e : allItems()) names.push_back("fields/" + e->field.fileName);
    // Pins the catalogues at 23 entries, so adding or removing a field or challenge means changing
    // this count.
    EXPECT_EQ(names.size(), XJMatchResourceNames::kDataFiles.size() + 23);
    for (const auto& n : names) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(fu->isFileExist(n));
        EXPECT_FALSE(fu->resolveFullPath(n).empty());
        EXPECT_GT(fu->getDataFromFile(n).getSize(), 0);
    }
}

// The names are relative, so parseFields has to find them through the search path set in SetUp; a
// list left empty fails the test.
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
    // Exactly six bodies, and the loop names each one, so a renamed, missing or extra body fails.
    EXPECT_EQ(bodies.size(), 6u);
    for (const char* name : {"sword", "banana", "ball_rugby", "ball8", "jf_meteorite00", "jf_meteorite01"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(bodies.count(name));
        const dk::ValueMap& body = bodies.at(name).asValueMap();
        ASSERT_TRUE(body.count("fixtures"));
        const auto& fixtures = body.at("fixtures").asValueVector();
        ASSERT_FALSE(fixtures.empty());
        // Only the first fixture of each body is checked for one of the two known types.
        const std::string type = fixtures[0].asValueMap().at("fixture_type").asString();
        EXPECT_TRUE(type == "POLYGON" || type == "CIRCLE") << type;
    }
}

// Every picture must decode in both folders, and the hd size must be twice the sd size within one
// pixel; an sd width of 751, for example, accepts hd widths from 1501 to 1503.
TEST_F(ResourceTree, ScreenPicturesResolveAtBothResolutionsTwiceTheSizeAtHigh) {
    for (std::string_view picture : XJScreenResourceNames::kPictures) {
        const std::string name(picture);
        SCOPED_TRACE(name);
        int width[2] = {0, 0}, height[2] = {0, 0};
        const char* folders[2] = {"res/sd", "res/hd"};
        for (int i = 0; i < 2; ++i) {
            // Each resolution folder alone, as the game's search paths put it first.
            fu->setSearchPaths({folders[i]});
            ASSERT_TRUE(fu->isFileExist(name)) << folders[i];
            dk::Image image;
            ASSERT_TRUE(image.initWithImageFile(name)) << folders[i] << ": does not decode";
            width[i] = image.getWidth();
            height[i] = image.getHeight();
        }
        EXPECT_NEAR(width[1], 2 * width[0], 1);
        EXPECT_NEAR(height[1], 2 * height[0], 1);
        // rfind at position 0 is a prefix test: true only when the name starts with the background
        // folder.
        if (name.rfind("gp_backgrounds/", 0) == 0 || name == "loading/loading.webp" || name == "common/video/bg.png") {
            // Full-screen pictures are drawn for the 1500 x 750 design size.
            EXPECT_EQ(width[0], 1500);
            EXPECT_EQ(height[0], 750);
        }
    }
}

// Sounds are named by effect and looked up as audio/<effect>.mp3; more than 100 bytes is required,
// so a nearly empty file fails as well as a missing one.
TEST_F(ResourceTree, ScreenParticleListsAndSoundsResolve) {
    std::vector<std::string> names(XJScreenResourceNames::kParticleLists.begin(),
                                   XJScreenResourceNames::kParticleLists.end());
    for (std::string_view effect : XJScreenResourceNames::kEffects)
        names.push_back("audio/" + std::string(effect) + ".mp3");
    for (const auto& n : names) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(fu->isFileExist(n));
        EXPECT_GT(fu->getDataFromFile(n).getSize(), 100);
    }
}

TEST_F(ResourceTree, SubstituteOpponentPicturesResolveAndDecode) {
    for (std::string_view handle : fakeOpponentNames) {
        const std::string name = fakeOpponentPicture(handle);
        SCOPED_TRACE(name);
        ASSERT_TRUE(fu->isFileExist(name));
        dk::Image image;
        EXPECT_TRUE(image.initWithImageFile(name));
    }
}

// A plain test with no fixture, because it walks resDir() on disk directly instead of going
// through the engine's lookup.
TEST(ResourceTreeFiles, HoldNoLeftOverTemporaryFiles) {
    // The generators write under a temporary name and rename: a left-over means a broken run.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(resDir())) {
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
    }
}

}  // namespace
