/*
 * Keeps the local leaderboards as rank-ordered vectors and converts them to and from the stored
 * JSON text. parseScoreBoards checks and merges each entry, and recordScore folds one report into
 * a board. Both end in sortAndCut, so a board holds at most kMaxScoresPerLeaderboard entries in
 * ranksBefore order. Day and week bests live in optional members, and bestIn falls back to the
 * all-time best when one is absent. normalizeScopes runs after every change, so an optional is
 * present only while it ranks below the all-time best, and scoreBoardsToJson writes it only then.
 */
#include "varko/gamecenter/linux/ScoreStore.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>

#include "engine/core/base/JsonParse.h"
#include "varko/gamecenter/linux/LocalCalendar.h"
#include "varko/utils/Json.h"

namespace varko::gamecenter {

namespace {

// Puts the board in rank order and cuts it; the entry of `kept` (when given) stays, taking the
// last place left, so a player's own report is never cut away.
void sortAndCut(std::vector<StoredScore>& board, const std::string* kept = nullptr) {
    std::stable_sort(board.begin(), board.end(), ranksBefore);
    if (board.size() <= kMaxScoresPerLeaderboard) return;
    if (kept != nullptr) {
        // The search starts past the cut, because an entry already inside needs nothing. E.g. with
        // 101 entries and the reporter 101st, it is moved into place 100 and the former 100th is
        // overwritten. The order still holds, since the reporter ranked below all 99 entries kept
        // before it.
        const auto it = std::find_if(board.begin() + kMaxScoresPerLeaderboard, board.end(),
                                     [&](const StoredScore& s) { return s.playerID == *kept; });
        if (it != board.end()) board[kMaxScoresPerLeaderboard - 1] = std::move(*it);
    }
    board.resize(kMaxScoresPerLeaderboard);
}

// Rank order of bare records: ranksBefore without the player id. It finds a scope best that would
// outrank the all-time one, and picks between two records of one date.
bool recordRanksBefore(const ScoreRecord& a, const ScoreRecord& b) {
    if (a.value != b.value) return a.value > b.value;
    return a.date < b.date;
}

// A scope's best after a report in `period`: kept and raised within the same period, started afresh
// by a report in a later one; a report dated before the held best's period (a clock set back)
// leaves it.
ScoreRecord keepScopeBest(const ScoreRecord& held, const ScoreRecord& report, const TimePeriod& period) {
    // The held best falls in the report's period, so the higher value wins. A tie keeps the held
    // record with its earlier date: held {500, 09:00} and report {500, 18:00} of one day keep
    // 09:00.
    if (period.contains(held.date)) return report.value > held.value ? report : held;
    // The held best lies in another period. A later report starts that period anew at its own
    // value, even a lower one, and an earlier report changes nothing.
    return held.date < report.date ? report : held;
}

// Leaves a scope's best out when it is the all-time best, and drops one that would rank above it
// (the all-time best is the best of every period).
void normalizeScopes(StoredScore& score) {
    const ScoreRecord allTime{score.value, score.date};
    for (std::optional<ScoreRecord>* scoped : {&score.dayBest, &score.weekBest}) {
        // Dropping one loses nothing, because bestIn then reads the all-time best. A scope best
        // equal to it, or ranking above it, is replaced by the all-time best.
        if (*scoped && (**scoped == allTime || recordRanksBefore(**scoped, allTime))) scoped->reset();
    }
}

// The value and date members of an object, when both are valid.
std::optional<ScoreRecord> readRecord(const rapidjson::Value& object) {
    if (!object.IsObject()) return std::nullopt;
    const auto value = object.FindMember("value");
    const auto date = object.FindMember("date");
    // A value that fits only as an unsigned 64-bit integer, or that has a fraction, fails IsInt64
    // and drops the whole record.
    if (value == object.MemberEnd() || !value->value.IsInt64()) return std::nullopt;
    // An integer date is accepted and read as a double; a non-finite one is refused.
    if (date == object.MemberEnd() || !date->value.IsNumber() || !std::isfinite(date->value.GetDouble())) {
        return std::nullopt;
    }
    return ScoreRecord{value->value.GetInt64(), date->value.GetDouble()};
}

std::optional<ScoreRecord> readScopeRecord(const rapidjson::Value& item, const char* name) {
    const auto member = item.FindMember(name);
    // A missing member reads as absent, and so does a present one that is not a valid record.
    return member == item.MemberEnd() ? std::nullopt : readRecord(member->value);
}

// Of two stored bests of one scope, the one of the later period (the later date; the better of
// one date).
ScoreRecord laterScopeBest(const ScoreRecord& a, const ScoreRecord& b) {
    // E.g. day bests {800, Monday} and {600, Tuesday}: Tuesday's wins, since only the latest
    // period's best counts.
    if (a.date != b.date) return a.date > b.date ? a : b;
    return recordRanksBefore(b, a) ? b : a;
}

rapidjson::Value recordValue(const ScoreRecord& record, rapidjson::Document::AllocatorType& allocator) {
    rapidjson::Value object(rapidjson::kObjectType);
    object.AddMember("value", rapidjson::Value(static_cast<int64_t>(record.value)), allocator);
    object.AddMember("date", rapidjson::Value(record.date), allocator);
    return object;
}

rapidjson::Value stringValue(const std::string& text, rapidjson::Document::AllocatorType& allocator) {
    // The text is copied into the document's allocator with an explicit length, so it need not
    // outlive the call and may contain zero bytes.
    return rapidjson::Value(text.data(), static_cast<rapidjson::SizeType>(text.size()), allocator);
}

}  // namespace

bool ranksBefore(const StoredScore& a, const StoredScore& b) {
    if (a.value != b.value) return a.value > b.value;
    if (a.date != b.date) return a.date < b.date;
    // The id makes the order total, so stable_sort gives the same result whatever the input order.
    return a.playerID < b.playerID;
}

ScoreRecord bestIn(const StoredScore& score, ScoreScope scope) {
    const ScoreRecord allTime{score.value, score.date};
    switch (scope) {
        case ScoreScope::day:
            return score.dayBest.value_or(allTime);
        case ScoreScope::week:
            return score.weekBest.value_or(allTime);
        case ScoreScope::allTime:
            break;
    }
    return allTime;
}

void recordScore(std::vector<StoredScore>& board, const std::string& playerID, const std::string& alias,
                 std::int64_t value, double date) {
    auto it = std::find_if(board.begin(), board.end(), [&](const StoredScore& s) { return s.playerID == playerID; });
    if (it == board.end()) {
        // A first report needs no scope bests: the all-time best it sets is the day and week best
        // too.
        board.push_back(StoredScore{playerID, alias, value, date});
    } else {
        const ScoreRecord report{value, date};
        it->alias = alias;
        // The scope bests are updated before the all-time best because bestIn falls back to it.
        // With held {900, yesterday} and no day best, a report of 700 today sees a day best from
        // another day. It starts the day at {700, today}, which normalizeScopes keeps because it
        // ranks below 900.
        it->dayBest = keepScopeBest(bestIn(*it, ScoreScope::day), report, localDay(date));
        it->weekBest = keepScopeBest(bestIn(*it, ScoreScope::week), report, localWeek(date));
        // Only a strictly higher value moves the date, so an equal report keeps the date first
        // reached.
        if (value > it->value) {
            it->value = value;
            it->date = date;
        }
        normalizeScopes(*it);
    }
    sortAndCut(board, &playerID);
}

ScoreBoards parseScoreBoards(const std::string& text) {
    ScoreBoards boards;
    rapidjson::Document document;
    // Full-precision parsing makes dates read back as the doubles that were written.
    if (!dk::parseJson<rapidjson::kParseFullPrecisionFlag>(document, text.data(), text.size()) || !document.IsObject())
        return boards;
    // Per board, the best entry of each player; a leaderboard or player listed twice is merged.
    std::map<std::string, std::map<std::string, StoredScore>> best;
    for (const auto& member : document.GetObject()) {
        if (!member.value.IsArray()) continue;
        // The board is created before its items are checked, so an array with no valid entry still
        // yields an empty board.
        auto& players = best[std::string(member.name.GetString(), member.name.GetStringLength())];
        for (const auto& item : member.value.GetArray()) {
            if (!item.IsObject()) continue;
            const auto player = item.FindMember("playerID");
            // An entry without a usable id is skipped, since the id is both the merge key and the
            // final rank tiebreak.
            if (player == item.MemberEnd() || !player->value.IsString() || player->value.GetStringLength() == 0) {
                continue;
            }
            const std::optional<ScoreRecord> best = readRecord(item);
            if (!best) continue;
            StoredScore score;
            score.playerID.assign(player->value.GetString(), player->value.GetStringLength());
            score.value = best->value;
            score.date = best->date;
            score.dayBest = readScopeRecord(item, "day");
            score.weekBest = readScopeRecord(item, "week");
            const auto alias = item.FindMember("alias");
            if (alias != item.MemberEnd() && alias->value.IsString()) {
                score.alias.assign(alias->value.GetString(), alias->value.GetStringLength());
            }
            // Normalized before merging, so a scope best equal to this entry's own all-time best
            // reads as absent.
            normalizeScopes(score);
            auto [it, added] = players.try_emplace(score.playerID, score);
            if (added) continue;
            StoredScore& held = it->second;
            // Both scope bests are picked before either entry is replaced, because bestIn's
            // fallback must read each entry's own all-time best.
            const ScoreRecord day = laterScopeBest(bestIn(held, ScoreScope::day), bestIn(score, ScoreScope::day));
            const ScoreRecord week = laterScopeBest(bestIn(held, ScoreScope::week), bestIn(score, ScoreScope::week));
            // The better-ranked entry supplies the id, alias, value and date; on a full tie the
            // entry read first stays.
            if (ranksBefore(score, held)) held = std::move(score);
            held.dayBest = day;
            held.weekBest = week;
            // Normalizing again drops a picked scope best that equals the kept all-time best or
            // ranks above it.
            normalizeScopes(held);
        }
    }
    for (auto& [id, players] : best) {
        std::vector<StoredScore>& board = boards[id];
        board.reserve(players.size());
        // The inner map is ordered by player id; sortAndCut then puts the entries in rank order.
        for (auto& entry : players) board.push_back(std::move(entry.second));
        sortAndCut(board);
    }
    return boards;
}

std::string scoreBoardsToJson(const ScoreBoards& boards) {
    rapidjson::Document document(rapidjson::kObjectType);
    auto& allocator = document.GetAllocator();
    for (const auto& [id, board] : boards) {
        rapidjson::Value entries(rapidjson::kArrayType);
        for (const StoredScore& score : board) {
            rapidjson::Value entry(rapidjson::kObjectType);
            entry.AddMember("playerID", stringValue(score.playerID, allocator), allocator);
            entry.AddMember("alias", stringValue(score.alias, allocator), allocator);
            entry.AddMember("value", rapidjson::Value(static_cast<int64_t>(score.value)), allocator);
            entry.AddMember("date", rapidjson::Value(score.date), allocator);
            // Scope bests are written only when present, matching how parseScoreBoards reads an
            // absent one as the all-time best.
            if (score.dayBest) entry.AddMember("day", recordValue(*score.dayBest, allocator), allocator);
            if (score.weekBest) entry.AddMember("week", recordValue(*score.weekBest, allocator), allocator);
            entries.PushBack(entry, allocator);
        }
        document.AddMember(stringValue(id, allocator), entries, allocator);
    }
    return jsonToString(document);
}

}  // namespace varko::gamecenter
