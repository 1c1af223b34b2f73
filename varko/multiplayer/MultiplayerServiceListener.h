#pragma once
#include <memory>

#include "varko/multiplayer/MultiplayerError.h"
#include "varko/multiplayer/MultiplayerMatch.h"

namespace varko::multiplayer {

class MultiplayerService;

// Hears a service's invitations.
class MultiplayerServiceListener {
public:
    virtual ~MultiplayerServiceListener() = default;

    // An accepted invitation (or players to invite) arrived; the matchmaker screen is about to show.
    virtual void onInvitationReceived(MultiplayerService* service) = 0;
    // Matchmaking for it ended: a match (already the service's current match) and no error, no match
    // and an error, or neither when the player closed the screen.
    virtual void onInvitationLoaded(MultiplayerService* service, const std::shared_ptr<MultiplayerMatch>& match,
                                    const MultiplayerError& error) = 0;
};

}  // namespace varko::multiplayer
