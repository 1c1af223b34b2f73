#pragma once
// A challenge of the catalogue with the limits a check names in place of its own.
#include <memory>
#include <string>

#include "game/match/model/XJGameItemField.h"
#include "tests/assets/GameData.h"

namespace challengetest {

// -1: no such limit.
struct Limits {
    int baskets = -1;
    int attempts = -1;
    int ballsPerAttempt = 1;
    int score = -1;
};

// A copy of the catalogue's entry `key` with the limits replaced; null when the catalogue has none.
inline std::shared_ptr<XJGameItemField> withLimits(const std::string& key, const Limits& limits) {
    auto item = gamedata::findItem(key);
    if (!item) return nullptr;
    auto copy = std::make_shared<XJGameItemField>(*item);
    copy->field.minBaskets = limits.baskets;
    copy->field.maxAttempts = limits.attempts;
    copy->field.ballsPerAttempt = limits.ballsPerAttempt;
    copy->field.minScore = limits.score;
    return copy;
}

}  // namespace challengetest
