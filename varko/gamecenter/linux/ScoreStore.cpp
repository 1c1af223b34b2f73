#include "varko/gamecenter/linux/ScoreStore.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>

#include "engine/core/base/JsonParse.h"
#include "varko/utils/Json.h"

namespace varko::gamecenter {

namespace {

void sortAndCut(std::vector<StoredScore>& board) {
    std::stable_sort(board.begin(), board.end(), ranksBefore);
    if (board.size() > kMaxScoresPerLeaderboard) board.resize(kMaxScoresPerLeaderboard);
}

rapidjson::Value stringValue(const std::string& text, rapidjson::Document::AllocatorType& allocator) {
    return rapidjson::Value(text.data(), static_cast<rapidjson::SizeType>(text.size()), allocator);
}

}  // namespace

bool ranksBefore(const StoredScore& a, const StoredScore& b) {
    if (a.value != b.value) return a.value > b.value;
    if (a.date != b.date) return a.date < b.date;
    return a.playerID < b.playerID;
}

void recordScore(std::vector<StoredScore>& board, const std::string& playerID, const std::string& alias,
                 std::int64_t value, double date) {
    auto it = std::find_if(board.begin(), board.end(), [&](const StoredScore& s) { return s.playerID == playerID; });
    if (it == board.end()) {
        board.push_back(StoredScore{playerID, alias, value, date});
    } else {
        it->alias = alias;
        if (value > it->value) {
            it->value = value;
            it->date = date;
        }
    }
    sortAndCut(board);
}

ScoreBoards parseScoreBoards(const std::string& text) {
    ScoreBoards boards;
    rapidjson::Document document;
    if (!dk::parseJson<rapidjson::kParseFullPrecisionFlag>(document, text.data(), text.size()) || !document.IsObject())
        return boards;
    // Per board, the best entry of each player; a leaderboard or player listed twice is merged.
    std::map<std::string, std::map<std::string, StoredScore>> best;
    for (const auto& member : document.GetObject()) {
        if (!member.value.IsArray()) continue;
        auto& players = best[std::string(member.name.GetString(), member.name.GetStringLength())];
        for (const auto& item : member.value.GetArray()) {
            if (!item.IsObject()) continue;
            const auto player = item.FindMember("playerID");
            const auto value = item.FindMember("value");
            const auto date = item.FindMember("date");
            if (player == item.MemberEnd() || !player->value.IsString() || player->value.GetStringLength() == 0) {
                continue;
            }
            if (value == item.MemberEnd() || !value->value.IsInt64()) continue;
            if (date == item.MemberEnd() || !date->value.IsNumber() || !std::isfinite(date->value.GetDouble())) {
                continue;
            }
            StoredScore score;
            score.playerID.assign(player->value.GetString(), player->value.GetStringLength());
            score.value = value->value.GetInt64();
            score.date = date->value.GetDouble();
            const auto alias = item.FindMember("alias");
            if (alias != item.MemberEnd() && alias->value.IsString()) {
                score.alias.assign(alias->value.GetString(), alias->value.GetStringLength());
            }
            auto [it, added] = players.try_emplace(score.playerID, score);
            if (!added && ranksBefore(score, it->second)) it->second = std::move(score);
        }
    }
    for (auto& [id, players] : best) {
        std::vector<StoredScore>& board = boards[id];
        board.reserve(players.size());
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
            entries.PushBack(entry, allocator);
        }
        document.AddMember(stringValue(id, allocator), entries, allocator);
    }
    return jsonToString(document);
}

}  // namespace varko::gamecenter
