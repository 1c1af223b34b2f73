#pragma once
// The type-1 message: one local throw, with every player's score as the sender saw them.
#include <vector>

#include "game/match/model/XJPlayerAction.h"
#include "game/match/model/XJPlayerScoreState.h"
#include "game/match/online/XJMessage.h"

class XJMessagePlayerAction : public XJMessage {
public:
    static constexpr std::int32_t kType = 1;

    XJMessagePlayerAction() : XJMessage(kType) {}

    // {"msg": 1, "state": {"ps": [{"s": score}, ...]}, "action": {...}}
    std::shared_ptr<rapidjson::Document> toJson() const override;
    // "state" and "action", each only when present; a present "state" empties the list first.
    bool fromJson(const std::shared_ptr<rapidjson::Document>& document) override;

    std::vector<XJPlayerScoreState> playerStates;  // one per player of the sender's game, in its order
    XJPlayerAction action;
};
