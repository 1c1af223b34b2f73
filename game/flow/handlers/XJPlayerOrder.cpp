#include "game/flow/handlers/XJPlayerOrder.h"

namespace {

const std::string kNoId;

}  // namespace

bool XJPlayerOrder::acceptedInvitation(const XJMessageHandshake& handshake) {
    return handshake.invited && handshake.player && handshake.player->level == 0;
}

XJPlayerOrder::Key XJPlayerOrder::keyOf(const XJMessageHandshake& handshake) const {
    Key key;
    const auto& player = handshake.player;
    key.computer = player && player->kind == XJPlayerKind::computer ? 1 : 0;
    const bool local = &handshake == local_;
    if (!origin_.autoMatch && !origin_.invitation) {
        // The inviter's device: first before the player who accepted its invitation.
        key.invitation = !local && acceptedInvitation(handshake) ? 1 : 0;
    } else if (origin_.invitation) {
        // The invited device: the inviter, whose handshake says it was invited too, goes first.
        key.invitation = !local && handshake.invited ? 0 : 1;
    }
    key.level = player ? player->level : 0;
    key.first = handshake.version <= 0 ? 2 * std::int64_t{handshake.random2} + 1 : 2 * std::int64_t{handshake.random1};
    key.second = handshake.random2;
    key.id = player ? &player->playerId : &kNoId;
    return key;
}

bool XJPlayerOrder::operator()(const XJMessageHandshake& a, const XJMessageHandshake& b) const {
    const Key ka = keyOf(a);
    const Key kb = keyOf(b);
    if (ka.computer != kb.computer) return ka.computer < kb.computer;
    if (ka.invitation != kb.invitation) return ka.invitation < kb.invitation;
    if (ka.level != kb.level) return ka.level > kb.level;
    if (ka.first != kb.first) return ka.first > kb.first;
    if (ka.second != kb.second) return ka.second > kb.second;
    // std::string compares its bytes as unsigned values, a proper prefix first.
    return *ka.id < *kb.id;
}
