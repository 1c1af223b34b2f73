// The match tool over the generated catalogue: every field and challenge builds, and the summary it
// prints agrees with the field's layout file.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "tests/assets/GameData.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ScopedEnv.h"

namespace {

using gamedata::Point;

dk::test::ProcessResult runTool(const std::vector<std::string>& args) {
    return dk::test::runProcess(dk::test::matchRunnerExecutable(), args, std::chrono::seconds(120));
}

Point pointOf(const rapidjson::Value& v) { return Point(v[0].GetFloat(), v[1].GetFloat()); }

void expectNear(const Point& a, const Point& b, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, 0.01f) << what;
    EXPECT_NEAR(a.y, b.y, 0.01f) << what;
}

struct Segment {
    std::string key;
    Point start, end;
};

std::vector<Segment> segments(const rapidjson::Value& list) {
    std::vector<Segment> out;
    for (const auto& s : list.GetArray()) out.push_back({s["key"].GetString(), pointOf(s["start"]), pointOf(s["end"])});
    return out;
}

void expectSegments(const rapidjson::Value& list, const std::vector<Segment>& expected, const std::string& what) {
    const auto actual = segments(list);
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_EQ(actual[i].key, expected[i].key) << what;
        expectNear(actual[i].start, expected[i].start, what + " start " + actual[i].key);
        expectNear(actual[i].end, expected[i].end, what + " end " + actual[i].key);
    }
}

int bodies(const rapidjson::Document& d, const char* kind) {
    const auto& b = d["bodies"];
    return b.HasMember(kind) ? b[kind].GetInt() : 0;
}

// The frame is the design size, so layout points and scene points coincide: the visible origin is
// (0, 0) and the visible rectangle's bottom-right corner is (1500, 0).
void checkAgainstLayout(const rapidjson::Document& d, const XJGameItemField& item, const XJGameItemField& layout) {
    EXPECT_EQ(std::string(d["field"].GetString()), item.key);

    // The eleven layers, each at its own z order, and the contents in the layer of their kind.
    std::vector<int> zs;
    for (const auto& layer : d["layers"].GetArray()) zs.push_back(layer["z"].GetInt());
    std::sort(zs.begin(), zs.end());
    EXPECT_EQ(zs, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    const auto& holders = d["holders"];
    EXPECT_EQ(holders["balls"].GetInt(), 4);
    EXPECT_EQ(holders["net"].GetInt(), 5);
    EXPECT_EQ(holders["foreground"].GetInt(), 6);
    EXPECT_EQ(holders["fire"].GetInt(), 7);
    EXPECT_EQ(holders["obstacles"].GetInt(), layout.obstacles.empty() ? -1 : 8);
    EXPECT_EQ(holders["clock"].GetInt(), 9);

    // One edge per segment; the ground runs to the visible rectangle's right edge.
    std::vector<Segment> expectedEdges;
    float groundLine = 0;
    for (const auto& e : layout.edges) {
        for (size_t i = 1; i < e.points.size(); ++i) {
            Point end = e.points[i];
            if (e.key == "EGround") {
                end = Point(gamedata::kVisibleWidth + e.points[i].x, e.points[i].y);
                groundLine = e.points[i - 1].y;
            }
            expectedEdges.push_back({e.key, e.points[i - 1], end});
        }
    }
    expectSegments(d["edges"], expectedEdges, "edge");
    ASSERT_TRUE(d.HasMember("ground"));
    const Segment* ground = nullptr;
    for (const auto& e : expectedEdges)
        if (e.key == "EGround") ground = &e;
    ASSERT_NE(ground, nullptr);
    expectNear(pointOf(d["ground"]["end"]), ground->end, "EGround end");
    EXPECT_NEAR(d["groundLine"].GetFloat(), groundLine, 0.01f);

    std::vector<Segment> expectedSensors;
    for (const auto& s : layout.sensors)
        for (size_t i = 1; i < s.points.size(); ++i) expectedSensors.push_back({s.key, s.points[i - 1], s.points[i]});
    expectSegments(d["sensors"], expectedSensors, "sensor");

    // The physics world: a body per edge and sensor segment, static body, force and obstacle, and
    // the local player's six balls.
    EXPECT_EQ(bodies(d, "edge"), int(expectedEdges.size()));
    EXPECT_EQ(bodies(d, "sensor"), int(expectedSensors.size()));
    EXPECT_EQ(bodies(d, "static"), int(layout.staticBodies.size()));
    EXPECT_EQ(bodies(d, "force"), int(layout.forces.size()));
    EXPECT_EQ(bodies(d, "obstacle"), int(layout.obstacles.size()));
    EXPECT_EQ(bodies(d, "ball"), 6);

    // Only the field "storm" hands its net to the wind, all of its moving bodies.
    const auto& storm = d["storm"];
    EXPECT_EQ(storm["force"].GetBool(), gamedata::countKey(layout, "storm") > 0);
    EXPECT_GT(storm["netBodies"].GetInt(), 0);
    EXPECT_EQ(storm["netBodiesInForce"].GetInt(), item.key == "storm" ? storm["netBodies"].GetInt() : 0);
}

TEST(MatchRunner, EveryFieldAndChallengeBuildsAsItsLayoutSays) {
    const auto items = gamedata::allItems();
    ASSERT_GE(items.size(), 2u);
    std::vector<std::vector<std::string>> runs;
    for (const auto& item : items)
        runs.push_back({"--headless", "--frames", "3", "--window", "400x200", "--field", item->key, "--res",
                        gamedata::resDir().string()});
    // A few at a time: each run makes its own GL context. The layout is in points, whatever the frame:
    // a small one takes the standard pictures, which load in a fraction of the time.
    const auto results = dk::test::runProcesses(dk::test::matchRunnerExecutable(), runs, std::chrono::seconds(120), 4);
    bool sawStorm = false;
    for (size_t i = 0; i < items.size(); ++i) {
        const auto& item = items[i];
        const auto& run = results[i];
        SCOPED_TRACE(item->key);
        const auto layout = gamedata::loadLayout(*item);
        ASSERT_TRUE(layout.has_value());
        ASSERT_EQ(run.status, 0) << run.err;
        rapidjson::Document d;
        d.Parse(run.out.c_str());
        ASSERT_FALSE(d.HasParseError()) << run.out;
        ASSERT_TRUE(d.IsObject());
        EXPECT_EQ(d["frames"].GetInt(), 3);
        // Fields are played locally, challenges as challenges.
        bool challenge = false;
        for (const auto& c : gamedata::challenges()) challenge = challenge || c->key == item->key;
        EXPECT_EQ(d["mode"].GetInt(), challenge ? 4 : 0);
        checkAgainstLayout(d, *item, *layout);
        sawStorm = sawStorm || item->key == "storm";
    }
    EXPECT_TRUE(sawStorm);
}

// Frames drawn as fast as the tool can draw them: whatever the engine, the match or the GL driver
// keeps per frame shows as resident memory growing between two readings of the same run.
TEST(MatchRunner, ResidentMemoryStaysFlatOverThreeThousandFrames) {
    // An address-sanitizer build keeps freed memory back in its quarantine, which would read as
    // growth; the child runs without one. Other builds ignore the variable.
    const char* asanOptions = std::getenv("ASAN_OPTIONS");
    dk::test::ScopedEnv noQuarantine(
        "ASAN_OPTIONS",
        std::string(asanOptions ? asanOptions : "") + ":quarantine_size_mb=0:thread_local_quarantine_size_kb=0");
    const auto run =
        dk::test::runProcess(dk::test::matchRunnerExecutable(),
                             {"--headless", "--frames", "3000", "--resident-at", "60", "--resident-at", "3000",
                              "--window", "400x200", "--field", "classic", "--res", gamedata::resDir().string()},
                             std::chrono::seconds(280));
    ASSERT_EQ(run.status, 0) << run.err;
    rapidjson::Document d;
    d.Parse(run.out.c_str());
    ASSERT_FALSE(d.HasParseError()) << run.out;
    const auto& readings = d["resident"];
    ASSERT_EQ(readings.Size(), 2u);
    EXPECT_EQ(readings[0]["frame"].GetInt(), 60);
    EXPECT_EQ(readings[1]["frame"].GetInt(), 3000);
    const long early = readings[0]["kB"].GetInt64();
    const long late = readings[1]["kB"].GetInt64();
    ASSERT_GT(early, 0);
    // Frames queued in the driver without end grew it by about 170 kB a frame.
    EXPECT_LE(late - early, 8 * 1024) << "resident " << early << " kB at frame 60, " << late << " kB at 3000";
}

TEST(MatchRunner, RefusesWhatItCannotBuild) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    const std::string res = gamedata::resDir().string();
    const std::string missing = res + "/no-such-folder";
    for (const Case& c : {Case{{"--headless", "--field", "no_such_field", "--res", res}, 1, "\"no_such_field\""},
                          Case{{"--headless", "--field", "classic", "--res", missing}, 1, missing},
                          Case{{"--headless", "--frames", "x", "--field", "classic"}, 2, "usage"},
                          Case{{"--headless", "--frames", "3"}, 2, "usage"},
                          Case{{"--headless", "--window", "400", "--field", "classic"}, 2, "usage"},
                          Case{{"--headless", "--window", "8x8", "--field", "classic"}, 2, "usage"},
                          Case{{"--headless", "--resident-at", "0", "--field", "classic"}, 2, "usage"}}) {
        SCOPED_TRACE(c.message);
        const auto run = runTool(c.args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
    }
}

}  // namespace
