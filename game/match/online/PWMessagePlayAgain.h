#pragma once
// The type-101 message: the sender asks for a rematch. It has no members of its own.
#include "game/match/online/XJMessage.h"

class PWMessagePlayAgain : public XJMessage {
public:
    static constexpr std::int32_t kType = 101;

    PWMessagePlayAgain() : XJMessage(kType) {}

    // Every member is ignored.
    bool fromJson(const std::shared_ptr<rapidjson::Document>&) override { return true; }
};
