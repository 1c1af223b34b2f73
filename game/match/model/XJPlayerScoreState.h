#pragma once
// One entry of the "state" of an action message, and the "ps" array that carries the list.
#include <rapidjson/document.h>

#include <vector>

struct XJPlayerScoreState {
    int score = 0;
};

// One entry: {"s": score}. A value that is not an object gives score 0.
bool readPlayerState(XJPlayerScoreState& state, const rapidjson::Value& obj);
void writePlayerState(const XJPlayerScoreState& state, rapidjson::Value& obj,
                      rapidjson::Document::AllocatorType& alloc);
// Empties the list and reads "ps" when it is an array. False for a malformed entry; the list is
// then left empty.
bool readPlayerStates(std::vector<XJPlayerScoreState>& list, const rapidjson::Value& obj);
void writePlayerStates(const std::vector<XJPlayerScoreState>& list, rapidjson::Value& obj,
                       rapidjson::Document::AllocatorType& alloc);
