// Days and weeks of the local calendar, in a zone with a clock change (POSIX rule, no tz database
// needed).
#include "varko/gamecenter/linux/LocalCalendar.h"

#include <gtest/gtest.h>

#include "tests/support/ScopedEnv.h"

namespace {

using varko::gamecenter::localDay;
using varko::gamecenter::localWeek;

constexpr char kCentralEurope[] = "CET-1CEST,M3.5.0,M10.5.0/3";

TEST(VarkoGameCenterLocalCalendar, DaysAndWeeksFollowTheLocalZone) {
    dk::test::ScopedEnv zone("TZ", kCentralEurope);
    const struct {
        double time;
        double dayBegin, dayEnd, weekBegin, weekEnd;
    } cases[] = {
        // Wednesday 2024-06-12 10:00 CEST: the week runs from Monday 10 June.
        {1718179200.0, 1718143200.0, 1718229600.0, 1717970400.0, 1718575200.0},
        // The first and last instants of that day.
        {1718143200.0, 1718143200.0, 1718229600.0, 1717970400.0, 1718575200.0},
        {1718229599.5, 1718143200.0, 1718229600.0, 1717970400.0, 1718575200.0},
        // Sunday 2024-03-31, the 23-hour day of the spring change, ends its week.
        {1711900000.0, 1711839600.0, 1711922400.0, 1711321200.0, 1711922400.0},
    };
    for (const auto& c : cases) {
        const auto day = localDay(c.time);
        const auto week = localWeek(c.time);
        EXPECT_EQ(day.begin, c.dayBegin) << c.time;
        EXPECT_EQ(day.end, c.dayEnd) << c.time;
        EXPECT_EQ(week.begin, c.weekBegin) << c.time;
        EXPECT_EQ(week.end, c.weekEnd) << c.time;
        EXPECT_TRUE(day.contains(c.time));
        EXPECT_FALSE(day.contains(c.dayEnd));
    }
}

TEST(VarkoGameCenterLocalCalendar, ZoneChangesAreSeen) {
    dk::test::ScopedEnv zone("TZ", "UTC0");
    EXPECT_EQ(localDay(1718179200.0).begin, 1718150400.0);
    zone.set(kCentralEurope);
    EXPECT_EQ(localDay(1718179200.0).begin, 1718143200.0);
}

}  // namespace
