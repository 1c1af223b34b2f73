#pragma once
// The local player's achievements, kept as JSON text in the settings store ("gc_achievements"): one
// object from achievement id to its progress, e.g. {"grp.xj10games":{"percent":100,"date":1718000000}}.
#include <map>
#include <string>

namespace varko::gamecenter {

// The highest progress reported for one achievement and when it was reached.
struct StoredAchievement {
    double percent = 0.0;  // 0 to 100
    double date = 0.0;  // seconds since 1970

    bool operator==(const StoredAchievement&) const = default;
};

// Achievement id to its progress, in byte-wise id order.
using AchievementTable = std::map<std::string, StoredAchievement>;

// Records a report: a percent that is not a finite number or an empty id changes nothing; the
// percent is held to 0..100; a first report is added, a higher percent replaces the kept one with
// its date, anything else keeps it. True when the table changed.
bool recordAchievement(AchievementTable& table, const std::string& id, double percent, double date);

// Reads the stored text. Text that is not a JSON object reads as none; members with an empty id or
// without a finite "percent" and a finite "date" number are skipped; an id listed twice keeps its
// highest percent.
AchievementTable parseAchievementTable(const std::string& text);
// Compact JSON text of the table.
std::string achievementTableToJson(const AchievementTable& table);

}  // namespace varko::gamecenter
