#pragma once
// The order the players of an online match are put in once every handshake is known. The first
// player's match model is the one played, so both devices must reach the same first player from
// the same handshakes. In this order:
//   1. the computer comes after everyone else;
//   2. an invitation: the inviter (who sent it from the matchmaker screen) comes first, on its own
//      device and on the device that accepted it;
//   3. then the higher level, the higher "r1", the higher "r2", and the smaller player id (byte by
//      byte, a proper prefix first).
// Two devices that both came through the matchmaker screen, neither accepting an invitation, are
// not an invitation: the levels, random numbers and ids decide there too, so both play one model.
// A peer that accepted an invitation is told by its level: that request is the only one at level 0.
//
// Handshakes of an older version (a "v" of 0 or below) were ordered by their "r2" against the other
// side's "r1": such a record stands with its "r2" and a half in place of its "r1".
//
// The comparison is a lexicographic comparison of one key per record, so it is a strict weak order
// whatever the handshakes say.
#include <cstdint>
#include <string>

#include "game/match/online/XJMessageHandshake.h"

class XJPlayerOrder {
public:
    // How this device came to the match.
    struct Origin {
        bool autoMatch = true;  // false: the platform's matchmaker screen
        bool invitation = false;  // an accepted invitation
    };

    // `local` is the local player's handshake, told apart from the others by its address.
    XJPlayerOrder(Origin origin, const XJMessageHandshake* local) : origin_(origin), local_(local) {}

    // True when the record of `a` comes before the record of `b`.
    bool operator()(const XJMessageHandshake& a, const XJMessageHandshake& b) const;

    // Whether a peer's handshake is that of a device that accepted an invitation.
    static bool acceptedInvitation(const XJMessageHandshake& handshake);

private:
    struct Key {
        int computer = 0;  // 1 for the computer: after the others
        int invitation = 0;  // 0 for the inviter where an invitation decides
        std::int32_t level = 0;
        std::int64_t first = 0;  // "r1" twice, or "r2" twice plus one for an older version
        std::int32_t second = 0;  // "r2"
        const std::string* id = nullptr;
    };
    Key keyOf(const XJMessageHandshake& handshake) const;

    Origin origin_;
    const XJMessageHandshake* local_;
};
