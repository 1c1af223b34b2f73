#pragma once
// The type-100 message: who the sender is and the match it would play, broadcast until the game
// starts. The players' order is computed from the handshakes.
#include <memory>

#include "game/match/model/XJMatchModel.h"
#include "game/match/model/XJPlayerModel.h"
#include "game/match/online/XJMessage.h"

class XJMessageHandshake : public XJMessage {
public:
    static constexpr std::int32_t kType = 100;
    static constexpr std::int32_t kDefaultB = 25;

    XJMessageHandshake() : XJMessage(kType) {}

    // {"msg": 100, "r1", "r2", "v", "et", "b", "inv", "model", "player"} in this order; "player" is
    // left out when there is no player or it cannot be written.
    std::shared_ptr<rapidjson::Document> toJson() const override;
    // Absent "r1", "r2", "v", "et", "model" and "player" keep their values; "b" that is absent or
    // not a number reads as 25, "inv" that is absent or not a boolean as false. A present "player"
    // replaces the player with a new record.
    bool fromJson(const std::shared_ptr<rapidjson::Document>& document) override;

    std::int32_t random1 = 0;  // "r1", drawn from 1 to 100000 for the local handshake
    std::int32_t random2 = 0;  // "r2"
    std::int32_t version = 1;  // "v"; this program always sends 1
    bool invited = false;  // "inv": matched through the matchmaker screen or an accepted invitation
    std::shared_ptr<XJPlayerModel> player;  // "player", the sender's public record
    XJMatchModel model;  // "model", the match the sender would play
    std::int32_t b = kDefaultB;  // "b": carried into the receiver's record of the player; decides nothing
    std::int32_t et = 0;  // "et": set to 0 before every send; decides nothing
};

// Sets "et" of a built handshake document: in place when present, else appended. Nothing for an
// empty pointer or a document that is not an object.
void setHandshakeEt(std::int32_t et, const std::shared_ptr<rapidjson::Document>& document);
