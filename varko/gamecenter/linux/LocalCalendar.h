#pragma once
// Calendar periods in the process's local time zone (TZ), for the time scopes of score queries.

namespace varko::gamecenter {

// A period [begin, end) in seconds since 1970.
struct TimePeriod {
    double begin = 0.0;
    double end = 0.0;

    bool contains(double time) const { return time >= begin && time < end; }
};

// The local calendar day holding `time`, midnight to midnight (23 or 25 hours across a clock
// change).
TimePeriod localDay(double time);
// The local calendar week holding `time`, from Monday midnight (the ISO 8601 week).
TimePeriod localWeek(double time);

}  // namespace varko::gamecenter
