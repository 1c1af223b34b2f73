/*
 * Turns the stored achievement JSON into a table and back, and merges reports into that table.
 * parseAchievementTable goes through recordAchievement, so a repeated id in the text and repeated
 * reports follow the same keep-the-highest rule.
 */
#include "varko/gamecenter/linux/AchievementStore.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>

#include "engine/core/base/JsonParse.h"
#include "varko/utils/Json.h"

namespace varko::gamecenter {

namespace {

// False when the member is missing, not a number, or not finite.
bool finiteNumber(const rapidjson::Value& object, const char* name, double& out) {
    const auto it = object.FindMember(name);
    if (it == object.MemberEnd() || !it->value.IsNumber()) return false;
    out = it->value.GetDouble();
    return std::isfinite(out);
}

}  // namespace

bool recordAchievement(AchievementTable& table, const std::string& id, double percent, double date) {
    if (id.empty() || !std::isfinite(percent)) return false;
    percent = std::clamp(percent, 0.0, 100.0);
    // try_emplace inserts only for a new id, otherwise it returns the kept entry: after 60, a
    // report of 40 is refused below, while 80 replaces it with its own date.
    auto [it, added] = table.try_emplace(id, StoredAchievement{percent, date});
    if (added) return true;
    // An equal percent also changes nothing, so the date stays the one when that percent was first
    // reached.
    if (percent <= it->second.percent) return false;
    it->second = StoredAchievement{percent, date};
    return true;
}

AchievementTable parseAchievementTable(const std::string& text) {
    AchievementTable table;
    rapidjson::Document document;
    // Parses numbers at full precision rather than with rapidjson's faster approximate conversion.
    if (!dk::parseJson<rapidjson::kParseFullPrecisionFlag>(document, text.data(), text.size()) || !document.IsObject())
        return table;
    for (const auto& member : document.GetObject()) {
        double percent = 0.0;
        double date = 0.0;
        if (!member.value.IsObject() || !finiteNumber(member.value, "percent", percent) ||
            !finiteNumber(member.value, "date", date)) {
            continue;
        }
        // An empty member name is refused inside recordAchievement.
        recordAchievement(table, std::string(member.name.GetString(), member.name.GetStringLength()), percent, date);
    }
    return table;
}

std::string achievementTableToJson(const AchievementTable& table) {
    rapidjson::Document document(rapidjson::kObjectType);
    auto& allocator = document.GetAllocator();
    for (const auto& [id, achievement] : table) {
        rapidjson::Value entry(rapidjson::kObjectType);
        entry.AddMember("percent", rapidjson::Value(achievement.percent), allocator);
        entry.AddMember("date", rapidjson::Value(achievement.date), allocator);
        document.AddMember(rapidjson::Value(id.data(), static_cast<rapidjson::SizeType>(id.size()), allocator), entry,
                           allocator);
    }
    return jsonToString(document);
}

}  // namespace varko::gamecenter
