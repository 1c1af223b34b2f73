#pragma once
// The type-3 message: a player's score counters; its final flag marks the sender's final score.
#include "game/match/model/XJPlayerAction.h"
#include "game/match/online/XJMessage.h"

class XJMessageScoreSync : public XJMessage {
public:
    static constexpr std::int32_t kType = 3;

    XJMessageScoreSync() : XJMessage(kType) {}

    // {"msg": 3, "action": {...}}
    std::shared_ptr<rapidjson::Document> toJson() const override;
    // "action", only when present.
    bool fromJson(const std::shared_ptr<rapidjson::Document>& document) override;

    // Only its score, in-shot and total-shot counters and final flag mean anything here.
    XJPlayerAction action;
};
