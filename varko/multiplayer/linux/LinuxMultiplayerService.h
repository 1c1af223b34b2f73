#pragma once
// The multiplayer service of the Linux desktop: no matchmaker and no daemon. Two game processes, on
// one machine or a LAN, meet over TCP at a rendezvous address (Rendezvous.h, MatchSearch.h) and
// play a two-player match over that connection (LinuxMultiplayerMatch.h). Engine thread only; every
// answer comes on a later main-queue turn.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "varko/multiplayer/ListenerList.h"
#include "varko/multiplayer/MultiplayerService.h"
#include "varko/multiplayer/MultiplayerServiceListener.h"
#include "varko/multiplayer/linux/Hello.h"
#include "varko/multiplayer/linux/LocalPlayer.h"
#include "varko/multiplayer/linux/SocketPump.h"

namespace varko::multiplayer {

class LinuxMultiplayerMatch;
class MatchSearch;

class LinuxMultiplayerService : public MultiplayerService,
                                public Pollable,
                                public std::enable_shared_from_this<LinuxMultiplayerService> {
public:
    // `localPlayer` is asked for the player's id and alias when each search starts. `rendezvous`
    // ("address:port") is where searches meet; empty: the setting "mp_rendezvous", read when each
    // search starts.
    static std::shared_ptr<LinuxMultiplayerService> create(LocalPlayerSource localPlayer, std::string rendezvous = {});
    // A running search stops and its callback is never called.
    ~LinuxMultiplayerService() override;
    LinuxMultiplayerService(const LinuxMultiplayerService&) = delete;
    LinuxMultiplayerService& operator=(const LinuxMultiplayerService&) = delete;

    // There is no matchmaker screen: the same as findAutoMatch.
    void findMatch(const MatchRequest& request, const MatchCallback& callback) override;
    // Searches at the rendezvous for a peer of the same playerGroup and playerAttributes, until one
    // is found or the search is cancelled; the other request fields are not read. A new search
    // replaces one that runs or whose answer is not yet out: that callback is never called. Fails
    // with code 0 and "No local player" when the local id is not a valid one, and with "Invalid
    // rendezvous address" when the address cannot be read.
    void findAutoMatch(const MatchRequest& request, const MatchCallback& callback) override;
    // Ends the search (a match found but not yet handed out is closed) and answers it on a later
    // turn with no match and no error; drops the current match.
    void cancelAutoMatch() override;
    // Nothing is left to finish: the current match's matchmaking ended when it was made, and its
    // listener closed then. The current match and any newer search go on.
    void finishAutoMatch() override {}
    // Answers at once with code 0 and "Not implemented".
    void addPlayersToMatch(MultiplayerMatch* match, const MatchRequest& request,
                           const ErrorCallback& callback) override;
    std::shared_ptr<MultiplayerMatch> getCurrentMatch() override { return _currentMatch; }
    // Kept in a list; no invitations arrive here, so they are never called.
    void addListener(MultiplayerServiceListener* listener) override { _listeners.add(listener); }
    void removeListener(MultiplayerServiceListener* listener) override { _listeners.remove(listener); }

    bool isSearching() const { return _search != nullptr; }
    bool poll(double now) override;

private:
    struct Answer {
        std::uint64_t id;
        MatchCallback callback;
        std::shared_ptr<LinuxMultiplayerMatch> match;
        MultiplayerError error;
    };

    LinuxMultiplayerService(LocalPlayerSource localPlayer, std::string rendezvous);
    // Posts the answer; a newer search or a cancel before it runs takes its place.
    void answer(MatchCallback callback, std::shared_ptr<LinuxMultiplayerMatch> match, MultiplayerError error);
    void deliver(std::uint64_t id);

    LocalPlayerSource _localPlayer;
    std::string _rendezvous;
    std::unique_ptr<MatchSearch> _search;
    MatchCallback _searchCallback;
    Hello _searchHello;
    std::optional<Answer> _answer;
    std::uint64_t _answers = 0;
    std::shared_ptr<MultiplayerMatch> _currentMatch;
    ListenerList<MultiplayerServiceListener> _listeners;
};

}  // namespace varko::multiplayer
