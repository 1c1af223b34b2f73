/*
 * Checks a handshake in a fixed order. The sender and match-state tests run before the document is
 * parsed; the parsed player's level, ball and match model are checked after.
 */
#include "game/flow/XJHandshakeCheck.h"

#include <algorithm>

#include "game/match/model/XJPeerModelCheck.h"

namespace {

// Allows a null why, and always returns false so each refusal is a single return statement.
bool refuse(std::string* why, const std::string& reason) {
    if (why) *why = reason;
    return false;
}

}  // namespace

bool XJHandshakeCheck::accept(const std::shared_ptr<rapidjson::Document>& document, const std::string& senderId,
                              const Situation& situation, XJMessageHandshake& handshake, std::string* why) {
    if (senderId.empty()) return refuse(why, "no sender");
    if (senderId == situation.localId) return refuse(why, "sent by the local player");
    const auto& ids = situation.matchPlayerIds;
    if (std::find(ids.begin(), ids.end(), senderId) == ids.end()) return refuse(why, "sender not in the match");
    if (!situation.gathering) return refuse(why, "the game has started");
    // A match takes maxPlayers - 1 remote players, and without a request it has two players, so
    // one remote. Example: maxPlayers 4 with 3 records already taken is full.
    const std::int32_t maxPlayers = situation.request ? situation.request->maxPlayers : 2;
    if (maxPlayers < 2 || situation.remoteRecords >= static_cast<std::size_t>(maxPlayers - 1)) {
        return refuse(why, "the match is full");
    }
    if (XJMessage::getType(document) != XJMessageHandshake::kType) return refuse(why, "not a handshake");
    if (!handshake.fromJson(document)) return refuse(why, "malformed");
    if (!handshake.player) return refuse(why, "no player");
    const XJMultiplayerRequest* request = situation.request;
    if (request && request->autoMatch && !request->invitation && handshake.player->level != request->level) {
        return refuse(
            why, "level " + std::to_string(handshake.player->level) + " instead of " + std::to_string(request->level));
    }
    std::string reason;
    // A missing ball is refused while reason is still empty, giving just "ball: ".
    if (!handshake.player->ball || !XJPeerModelCheck::checkBall(*handshake.player->ball, &reason)) {
        return refuse(why, "ball: " + reason);
    }
    if (!XJPeerModelCheck::check(handshake.model, &reason)) return refuse(why, "model: " + reason);
    return true;
}
