#pragma once
// A platform match for the online handler's tests: the players it lists, the listeners and starts
// it sees, and player-info answers held until the test gives them; every send is recorded.
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/RecordingMultiplayerMatch.h"

namespace onlinetest {

class FakeOnlineMatch : public dk::test::RecordingMultiplayerMatch {
public:
    FakeOnlineMatch(std::string local, std::vector<std::string> ids)
        : RecordingMultiplayerMatch(std::move(local)), ids(std::move(ids)) {}

    std::vector<std::string> getPlayerIDs() override { return ids; }
    void requestPlayersInfo(const std::vector<std::string>& playerIds, bool withAvatars,
                            const PlayersInfoCallback& callback) override {
        infoRequests.push_back(playerIds);
        avatarsAsked = withAvatars;
        pendingInfo.push_back(callback);
    }
    void addListener(varko::multiplayer::MultiplayerMatchListener* listener) override { listeners.push_back(listener); }
    void removeListener(varko::multiplayer::MultiplayerMatchListener* listener) override {
        std::erase(listeners, listener);
    }
    void removeAllListeners() override {
        listeners.clear();
        ++listenerRemovals;
    }
    void start() override { ++starts; }
    void disconnect() override { ++disconnects; }

    // Answers the oldest player-info request.
    void answerInfo(const std::vector<PlayerInfo>& infos, const varko::multiplayer::MultiplayerError& error = {}) {
        if (pendingInfo.empty()) return;
        auto callback = std::move(pendingInfo.front());
        pendingInfo.pop_front();
        if (callback) callback(infos, error);
    }

    std::vector<std::string> ids;
    std::vector<std::vector<std::string>> infoRequests;
    bool avatarsAsked = false;
    std::deque<PlayersInfoCallback> pendingInfo;
    std::vector<varko::multiplayer::MultiplayerMatchListener*> listeners;
    int listenerRemovals = 0;
    int starts = 0;
    int disconnects = 0;
};

}  // namespace onlinetest
