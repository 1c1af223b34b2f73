// The layout generator: a compact source becomes a full layout the layout reader accepts, and
// sources it cannot turn into a sound field stop the build instead of writing a file.
#include "tests/assets/GameData.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

using namespace gamedata;

namespace {

// The generator binary is looked for in a "tools" folder next to the resource folder. The first
// test asserts that it exists, so a missing build shows up as that and not as a failed run.
std::filesystem::path tool() { return resDir().parent_path() / "tools" / "dk_layoutgen"; }

// status is the raw value std::system returns, so the tests only compare it with zero.
struct GenResult {
    int status;
    // This is where the layout would be written, whether or not the generator wrote one.
    std::filesystem::path out;
    std::string message;  // what the generator wrote to stderr
};

// Writes the source into a fresh folder and runs the generator on it (paths we made ourselves,
// quoted, no user input).
GenResult generate(const std::string& source, const std::string& tag) {
    // The layout goes into a "fields" subfolder because loadGenerated puts the folder two levels
    // above it on the search path and passes only the file name.
    const std::filesystem::path dir = dk::test::makeTempDir("layoutgen-" + tag);
    const auto src = dir / "source.json";
    std::filesystem::create_directories(dir / "fields");
    const auto out = dir / "fields" / "layout.json";
    // The temporary stream is destroyed at the end of the statement, which closes and flushes the
    // source before the generator reads it.
    std::ofstream(src) << source;
    const auto err = dir / "stderr.txt";
    // Every path is wrapped in single quotes so that spaces in it survive the shell, and stderr
    // goes to a file that becomes the result's message.
    const std::string cmd =
        "'" + tool().string() + "' '" + src.string() + "' '" + out.string() + "' 2>'" + err.string() + "'";
    // std::system blocks until the generator exits, so the output file and stderr are complete
    // when they are read.
    const int status = std::system(cmd.c_str());
    return {status, out, readFile(err)};
}

// The source gives two spawn areas, a storm, a wall, a rotated spring with an impulse, and a
// sender portal "in" whose target "out" is the receiver. Spawn arrays read as left, top, right,
// bottom with y growing upward, so [900, 420, 1400, 260] has its top-left at (900, 420) and its
// bottom-right at (1400, 260).
const char* const kGood = R"({
 "rim": [330, 420], "ground": 30,
 "spawns": [[600, 400, 1200, 240], [900, 420, 1400, 260]],
 "storm": {"fx": 1.2},
 "obstacles": [
  {"flag": "wall", "key": "w", "img": "obs_wall.png", "at": [480, 100], "shape": {"v": [-12, -70, 12, -70, 12, 70, -12, 70]}},
  {"flag": "spring", "key": "s", "img": "obs_spring.png", "at": [630, 40], "rot": 3.14159, "imp": 1, "shape": {"v": [-30, -8, 30, -8, 30, 8, -30, 8]}},
  {"flag": "teleport", "key": "in", "img": "p.png", "at": [600, 230], "btf": "sender", "btri": "out", "shape": {"cr": 26}},
  {"flag": "teleport", "key": "out", "img": "p.png", "at": [440, 660], "btf": "receiver", "shape": {"cr": 26}}
 ]
})";

// The generated layout as the game's layout loader reads it; nullopt when the loader refuses it.
std::optional<XJGameItemField> loadGenerated(const GenResult& r) {
    // While the layout loads, the search path holds only this run's temporary folder.
    matchtest::ScopedSearchPaths paths({r.out.parent_path().parent_path().string()});
    XJGameItemField item;
    if (!XJGameItemCatalog::loadFieldLayout(r.out.filename().string(), item)) return std::nullopt;
    return item;
}

TEST(LayoutGen, ExpandsASourceIntoAFullLayout) {
    ASSERT_TRUE(std::filesystem::exists(tool())) << tool();
    GenResult r = generate(kGood, "good");
    ASSERT_EQ(r.status, 0);
    auto l = loadGenerated(r);
    ASSERT_TRUE(l.has_value());
    // The source names none of these keys except the storm, yet the expanded layout must hold each
    // of the nine exactly once.
    for (const char* key : {"EGround", "EBackboard", "EBasketHoop", "SBBasketHoop", "SBGround", "SBasketS01",
                            "SBasketS02", "SForbidden", "storm"}) {
        EXPECT_EQ(countKey(*l, key), 1) << key;
    }
    const XJStaticBodyModel* rim = staticBody(*l, "SBBasketHoop");
    ASSERT_NE(rim, nullptr);
    // The rim's static body keeps the source's coordinates unchanged.
    EXPECT_FLOAT_EQ(rim->x, 330);
    EXPECT_FLOAT_EQ(rim->y, 420);
    ASSERT_EQ(l->spawnAreas.size(), 2u);
    EXPECT_FLOAT_EQ(areaTopLeft(l->spawnAreas[1]).x, 900);
    EXPECT_FLOAT_EQ(areaTopLeft(l->spawnAreas[1]).y, 420);
    EXPECT_FLOAT_EQ(areaBottomRight(l->spawnAreas[1]).x, 1400);
    EXPECT_FLOAT_EQ(areaBottomRight(l->spawnAreas[1]).y, 260);
    ASSERT_EQ(l->obstacles.size(), 4u);
    // The source gives no duration, so every obstacle must come out with 0.
    for (const auto& o : l->obstacles) EXPECT_EQ(o.duration, 0.0f) << o.key;
    // The sender becomes portal role 1, keeping "btri" as its target, and the receiver becomes
    // role 2.
    EXPECT_EQ(l->obstacles[2].portalRole, 1);
    EXPECT_EQ(l->obstacles[2].portalTarget, "out");
    EXPECT_EQ(l->obstacles[3].portalRole, 2);
    EXPECT_FLOAT_EQ(l->obstacles[1].impulse, 1);
    // The basket sensors lie between the backboard and the front rim, the upper one higher.
    float s01 = 0, s02 = 0;
    for (const auto& s : l->sensors) {
        for (const auto& p : s.points) {
            // With the rim at x = 330, every sensor point must lie strictly between 252 and 330.
            EXPECT_GT(p.x, rim->x - 78) << s.key;
            EXPECT_LT(p.x, rim->x) << s.key;
        }
        // Each basket sensor is compared by the y of its first point. A larger y is higher up,
        // because y grows upward.
        if (s.key == "SBasketS01") s01 = s.points[0].y;
        if (s.key == "SBasketS02") s02 = s.points[0].y;
    }
    EXPECT_GT(s01, s02);
}

TEST(LayoutGen, RefusesSourcesThatMakeNoSoundField) {
    struct Case {
        const char* name;
        const char* source;
        const char* says;  // part of the generator's message
    };
    // deep must outlive the cases array, which keeps only a pointer into it, so it is declared
    // first.
    const std::string deep = dk::test::deeplyNestedJson();
    // Each case pairs a source with a substring the generator's stderr must contain. For example,
    // "area upside down" has its top at 240, below its bottom at 400, which leaves an empty area.
    // The nine-point obstacle lists 18 numbers, which are nine points against the limit of eight.
    const Case cases[] = {
        {"not json", "{", "offset"},
        {"nested a megabyte deep", deep.c_str(), "nested too deeply"},
        {"no rim", R"({"ground": 30})", "rim"},
        {"rim off the field", R"({"rim": [1450, 420], "ground": 30})", "outside the field"},
        {"area over the basket", R"({"rim": [330, 420], "ground": 30, "spawns": [[300, 400, 900, 240]]})",
         "over the basket"},
        {"area in the ground", R"({"rim": [330, 420], "ground": 30, "spawns": [[600, 400, 900, 40]]})",
         "outside the field"},
        {"area upside down", R"({"rim": [330, 420], "ground": 30, "spawns": [[600, 240, 900, 400]]})", "empty"},
        {"unknown obstacle flag",
         R"({"rim": [330, 420], "ground": 30, "obstacles": [{"flag": "lava", "key": "l", "img": "l.png", "at": [500, 100], "shape": {"cr": 20}}]})",
         "unknown obstacle flag"},
        {"box-shaped obstacle (the reader would drop its shape)",
         R"({"rim": [330, 420], "ground": 30, "obstacles": [{"flag": "wall", "key": "w", "img": "w.png", "at": [500, 100], "shape": {"bw": 20, "bh": 80}}]})",
         "needs \"cr\" or \"v\""},
        {"concave obstacle",
         R"({"rim": [330, 420], "ground": 30, "obstacles": [{"flag": "wall", "key": "w", "img": "w.png", "at": [500, 100], "shape": {"v": [0, 0, 40, 10, 0, 20, 10, 10]}}]})",
         "convex"},
        {"nine-point obstacle",
         R"({"rim": [330, 420], "ground": 30, "obstacles": [{"flag": "wall", "key": "w", "img": "w.png", "at": [500, 100], "shape": {"v": [20, 0, 15, 13, 3, 20, -10, 17, -19, 7, -19, -7, -10, -17, 3, -20, 15, -13]}}]})",
         "3 to 8 points"},
        {"portal sending nowhere",
         R"({"rim": [330, 420], "ground": 30, "obstacles": [{"flag": "teleport", "key": "in", "img": "p.png", "at": [500, 300], "btf": "sender", "btri": "x", "shape": {"cr": 20}}]})",
         "sends to no receiver"},
        {"key used twice",
         R"({"rim": [330, 420], "ground": 30, "obstacles": [{"flag": "bomb", "key": "b", "img": "b.png", "at": [500, 300], "shape": {"cr": 20}}, {"flag": "bomb", "key": "b", "img": "b.png", "at": [600, 300], "shape": {"cr": 20}}]})",
         "used twice"},
    };
    int i = 0;
    for (const auto& c : cases) {
        // Each case gets its own tag and therefore its own folder, so a layout left by an earlier
        // case cannot be mistaken for this one's output.
        GenResult r = generate(c.source, "bad" + std::to_string(i++));
        EXPECT_NE(r.status, 0) << c.name;
        EXPECT_NE(r.message.find(c.says), std::string::npos) << c.name << ": " << r.message;
        // Besides failing, the generator must leave no partial layout behind.
        EXPECT_FALSE(std::filesystem::exists(r.out)) << c.name << ": a refused source leaves no file";
    }
}

}  // namespace
