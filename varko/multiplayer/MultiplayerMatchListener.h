#pragma once
#include <memory>
#include <string>

#include "varko/multiplayer/MultiplayerError.h"
#include "varko/multiplayer/MultiplayerMatch.h"

namespace varko::multiplayer {

// Player-state codes of onPlayerStateChanged.
constexpr int kPlayerStateUnknown = 0;
constexpr int kPlayerStateConnected = 1;
constexpr int kPlayerStateDisconnected = 2;

// Hears one match; `match` is always the match the listener was registered with.
class MultiplayerMatchListener {
public:
    virtual ~MultiplayerMatchListener() = default;

    virtual void onDataReceived(MultiplayerMatch* match, const std::shared_ptr<MultiplayerMatch::Data>& data,
                                const std::string& fromPlayerID) = 0;
    virtual void onPlayerStateChanged(MultiplayerMatch* match, const std::string& playerID, int state) = 0;
    virtual void matchFailed(MultiplayerMatch* match, const MultiplayerError& error) = 0;
};

}  // namespace varko::multiplayer
