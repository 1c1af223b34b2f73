#pragma once
// Finds matches and reports invitations. Main thread only; every callback arrives on the main thread.
#include <functional>
#include <memory>

#include "varko/multiplayer/MatchRequest.h"
#include "varko/multiplayer/MultiplayerError.h"
#include "varko/multiplayer/MultiplayerMatch.h"

namespace varko::multiplayer {

class MultiplayerServiceListener;

class MultiplayerService {
public:
    // Called once: a match and no error, no match and an error, or neither when the search was
    // closed or cancelled.
    using MatchCallback = std::function<void(const std::shared_ptr<MultiplayerMatch>&, const MultiplayerError&)>;
    using ErrorCallback = std::function<void(const MultiplayerError&)>;

    virtual ~MultiplayerService() = default;

    // Through the platform's matchmaker screen.
    virtual void findMatch(const MatchRequest& request, const MatchCallback& callback) = 0;
    // Programmatic, without a screen.
    virtual void findAutoMatch(const MatchRequest& request, const MatchCallback& callback) = 0;
    // Ends a programmatic search and drops the current match.
    virtual void cancelAutoMatch() = 0;
    // Matchmaking for the current match is over.
    virtual void finishAutoMatch() = 0;
    // `match` is one this service produced.
    virtual void addPlayersToMatch(MultiplayerMatch* match, const MatchRequest& request,
                                   const ErrorCallback& callback) = 0;
    // The match this service produced last, or null.
    virtual std::shared_ptr<MultiplayerMatch> getCurrentMatch() = 0;
    // Registered at most once, never owned.
    virtual void addListener(MultiplayerServiceListener* listener) = 0;
    virtual void removeListener(MultiplayerServiceListener* listener) = 0;
};

}  // namespace varko::multiplayer
