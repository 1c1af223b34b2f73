/*
 * Reads and writes the per-player score list under "ps", where each entry is an object holding
 * only "s".
 */
#include "game/match/model/XJPlayerScoreState.h"

#include "game/match/model/XJJsonReader.h"

bool readPlayerState(XJPlayerScoreState& state, const rapidjson::Value& obj) {
    int s = 0;
    if (obj.IsObject() && !XJJsonReader::readInt(obj, "s", s, XJJsonReader::When::Always)) return false;
    state.score = s;
    return true;
}

void writePlayerState(const XJPlayerScoreState& state, rapidjson::Value& obj,
                      rapidjson::Document::AllocatorType& alloc) {
    obj.AddMember("s", state.score, alloc);
}

bool readPlayerStates(std::vector<XJPlayerScoreState>& list, const rapidjson::Value& obj) {
    // An absent or non-array "ps" is not an error: true is answered with the list empty.
    list.clear();
    if (!obj.IsObject()) return true;
    auto it = obj.FindMember("ps");
    if (it == obj.MemberEnd() || !it->value.IsArray()) return true;
    // Entries collect in a local vector, so a bad element ends the read without ever exposing a
    // partial list.
    std::vector<XJPlayerScoreState> read;
    for (const auto& element : it->value.GetArray()) {
        XJPlayerScoreState s;
        if (!readPlayerState(s, element)) return false;
        read.push_back(s);
    }
    list = std::move(read);
    return true;
}

void writePlayerStates(const std::vector<XJPlayerScoreState>& list, rapidjson::Value& obj,
                       rapidjson::Document::AllocatorType& alloc) {
    // "ps" is always written, as an empty array when there are no states, and readPlayerStates
    // reads that back as an empty list.
    rapidjson::Value arr(rapidjson::kArrayType);
    for (const auto& s : list) {
        rapidjson::Value o(rapidjson::kObjectType);
        writePlayerState(s, o, alloc);
        arr.PushBack(o, alloc);
    }
    obj.AddMember("ps", arr, alloc);
}
