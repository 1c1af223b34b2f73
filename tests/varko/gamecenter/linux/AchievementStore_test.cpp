// The stored achievements: highest percent with its date, and stored text that is damaged.
#include "varko/gamecenter/linux/AchievementStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "tests/support/TestFiles.h"

namespace {

using namespace varko::gamecenter;

// recordAchievement returns whether the table changed. Percent is clamped to 0..100, so 250
// becomes 100 and -3 becomes 0. A lower or equal percent keeps the old entry with its old date:
// 100 at date 4 still shows date 2. NaN and infinity are rejected outright.
TEST(VarkoGameCenterAchievementStore, KeepsTheHighestPercentWithItsDate) {
    AchievementTable table;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* id;
        double percent;
        double date;
        bool changes;
        StoredAchievement kept;
    } steps[] = {
        {"a", 40.0, 1.0, true, {40.0, 1.0}},   {"a", 100.0, 2.0, true, {100.0, 2.0}},
        {"a", 60.0, 3.0, false, {100.0, 2.0}}, {"a", 100.0, 4.0, false, {100.0, 2.0}},
        {"b", 250.0, 5.0, true, {100.0, 5.0}}, {"c", -3.0, 6.0, true, {0.0, 6.0}},
        {"c", nan, 7.0, false, {0.0, 6.0}},    {"c", std::numeric_limits<double>::infinity(), 7.0, false, {0.0, 6.0}},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(recordAchievement(table, step.id, step.percent, step.date), step.changes) << step.id;
        // table.at requires the id to be present after every step, including the rejected ones.
        EXPECT_EQ(table.at(step.id), step.kept) << step.id << " " << step.percent;
    }
    // An empty id is refused and not added; the table keeps its three ids a, b and c.
    EXPECT_FALSE(recordAchievement(table, "", 50.0, 1.0));
    EXPECT_EQ(table.size(), 3u);
}

// A table written to text and read back must compare equal, and damaged text must read as an empty
// table rather than failing.
TEST(VarkoGameCenterAchievementStore, TextRoundTripsAndDamageReadsAsNothing) {
    AchievementTable table;
    recordAchievement(table, "grp.xj10games", 100.0, 1718179200.5);
    recordAchievement(table, "grp.xjwin5", 33.333333333333336, 0.1);
    // A fractional date and a percent with a long fraction must survive the text round trip
    // exactly.
    EXPECT_EQ(parseAchievementTable(achievementTableToJson(table)), table);

    // Empty, truncated, non-object and too deeply nested text all read as empty. In the mixed
    // case, entries that are not objects, have a non-number percent, lack a date or have an empty
    // id are dropped. The three "d" entries keep the highest, 70 with its date 3, not the last
    // one.
    const struct {
        std::string text;
        AchievementTable expected;
    } cases[] = {
        {"", {}},
        {"[1,2", {}},
        {"[\"grp.xj10games\"]", {}},
        {dk::test::deeplyNestedJson(), {}},
        {R"({"a":1,"b":{"percent":"1","date":1},"c":{"percent":1},"":{"percent":1,"date":1},)"
         R"("d":{"percent":50,"date":2},"d":{"percent":70,"date":3},"d":{"percent":60,"date":4}})",
         {{"d", {70.0, 3.0}}}},
    };
    // Only the first 200 characters go into the message because the nested case is very long.
    for (const auto& c : cases) EXPECT_EQ(parseAchievementTable(c.text), c.expected) << c.text.substr(0, 200);
}

}  // namespace
