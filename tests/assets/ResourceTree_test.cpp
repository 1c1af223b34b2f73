// The generated resource tree holds every game-data file the start-up list and the catalogue
// name, each non-empty.
#include "tests/assets/GameData.h"

#include <gtest/gtest.h>

using namespace gamedata;

namespace {

TEST(ResourceTree, HoldsEveryGameDataFile) {
    std::vector<std::string> names{"fields/main_fields.json", "fields/main_challenges.json", "shapes/shapes.plist",
                                   "shaders/greyScale.fsh",   "shaders/pwbgra.fsh",          "fonts/RussoOne-Regular.ttf",
                                   "fonts/RussoOne-OFL.txt",  "fonts/NotoCJK-bold.otf"};
    for (const auto& e : allEntries()) names.push_back("fields/" + e.fileName);
    EXPECT_EQ(names.size(), 8u + 23u);
    for (const auto& n : names) {
        const auto p = resDir() / n;
        EXPECT_TRUE(std::filesystem::is_regular_file(p)) << n;
        EXPECT_GT(std::filesystem::exists(p) ? std::filesystem::file_size(p) : 0, 0u) << n;
    }
}

TEST(ResourceTree, HoldsNoLeftOverTemporaryFiles) {
    // The generators write under a temporary name and rename: a left-over means a broken run.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(resDir())) {
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
    }
}

}  // namespace
