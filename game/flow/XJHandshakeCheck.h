#pragma once
// Whether a peer's handshake may become a player of the match. The handshake is the peer's word
// about itself and the match it would play, and is believed only as far as this check goes: it must
// come from another player the match itself lists, while players are still being gathered, into a
// free place, for the level searched, with a match model and a ball this game can play. The alias is
// read cleaned (at most 32 bytes, no control characters).
#include <cstddef>
#include <string>
#include <vector>

#include "game/match/model/XJMultiplayerRequest.h"
#include "game/match/online/XJMessageHandshake.h"

class XJHandshakeCheck {
public:
    // What the handler knows when a handshake arrives.
    struct Situation {
        std::vector<std::string> matchPlayerIds;  // the platform match's players
        std::string localId;
        bool gathering = false;  // searching or matched: the game has not started yet
        std::size_t remoteRecords = 0;  // players taken up so far, besides the local one
        const XJMultiplayerRequest* request = nullptr;
    };

    // Reads the document into `handshake` and answers true when it is to be taken up; otherwise false
    // with the reason in `why` and `handshake` not to be used. The level must match only for a
    // programmatic search without an invitation: the platform grouped those players by level, while
    // an invitation or the matchmaker screen brings friends together whatever they chose.
    static bool accept(const std::shared_ptr<rapidjson::Document>& document, const std::string& senderId,
                       const Situation& situation, XJMessageHandshake& handshake, std::string* why = nullptr);
};
