#pragma once
// A platform match without a network for tests: it records every send and answers with a result
// the test chooses. Nothing is delivered anywhere.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "varko/multiplayer/MultiplayerMatch.h"

namespace dk::test {

class RecordingMultiplayerMatch : public varko::multiplayer::MultiplayerMatch {
public:
    struct Send {
        std::shared_ptr<Data> data;
        std::vector<std::string> to;  // empty for a send to all players
        bool toAll = false;
        SendDataMode mode = SendDataMode::UNRELIABLE;
    };

    explicit RecordingMultiplayerMatch(std::string localId = "me") : localId(std::move(localId)) {}

    std::vector<std::string> getPlayerIDs() override { return {localId}; }
    PlayerInfo getLocalPlayer() override { return PlayerInfo{localId, localId, {}}; }
    std::string getLocalPlayerID() override { return localId; }
    void requestPlayersInfo(const std::vector<std::string>&, bool, const PlayersInfoCallback&) override {}
    int getExpectedPlayerCount() override { return 0; }
    bool sendData(const std::shared_ptr<Data>& data, const std::vector<std::string>& playerIDs,
                  SendDataMode mode) override {
        sends.push_back(Send{data, playerIDs, false, mode});
        return accept;
    }
    bool sendDataToAllPlayers(const std::shared_ptr<Data>& data, SendDataMode mode) override {
        sends.push_back(Send{data, {}, true, mode});
        return accept;
    }
    void disconnect() override {}
    void addListener(varko::multiplayer::MultiplayerMatchListener*) override {}
    void removeListener(varko::multiplayer::MultiplayerMatchListener*) override {}
    void removeAllListeners() override {}
    void start() override {}

    std::string localId;
    bool accept = true;  // what every send answers
    std::vector<Send> sends;
};

}  // namespace dk::test
