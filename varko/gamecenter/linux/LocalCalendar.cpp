#include "varko/gamecenter/linux/LocalCalendar.h"

#include <cmath>
#include <ctime>

namespace varko::gamecenter {

namespace {

// Local midnight of the day `dayOffset` days from the day of `midnight`'s broken-down time.
double midnightAfter(std::tm day, int dayOffset) {
    day.tm_mday += dayOffset;
    day.tm_hour = 0;
    day.tm_min = 0;
    day.tm_sec = 0;
    day.tm_isdst = -1;  // the zone's rule for that date, not today's
    return static_cast<double>(std::mktime(&day));
}

std::tm brokenDown(double time) {
    const auto seconds = static_cast<std::time_t>(std::floor(time));
    std::tm local{};
    tzset();  // localtime_r alone may keep a zone read before TZ changed
    localtime_r(&seconds, &local);
    return local;
}

}  // namespace

TimePeriod localDay(double time) {
    const std::tm day = brokenDown(time);
    return TimePeriod{midnightAfter(day, 0), midnightAfter(day, 1)};
}

TimePeriod localWeek(double time) {
    const std::tm day = brokenDown(time);
    const int sinceMonday = (day.tm_wday + 6) % 7;
    return TimePeriod{midnightAfter(day, -sinceMonday), midnightAfter(day, 7 - sinceMonday)};
}

}  // namespace varko::gamecenter
