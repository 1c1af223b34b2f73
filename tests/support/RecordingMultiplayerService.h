/*
 * Each search goes into searches with its request, its callback and whether it was automatic, and
 * waits there until the test calls that callback. cancels and finishes only count calls. Listeners
 * are stored but this class never tells them anything, and getCurrentMatch always answers null.
 */
#pragma once
// A multiplayer service that records every search and keeps its callback for the test to answer;
// nothing is matched.
#include <memory>
#include <vector>

#include "varko/multiplayer/MultiplayerService.h"
#include "varko/multiplayer/MultiplayerServiceListener.h"

namespace dk::test {

class RecordingMultiplayerService : public varko::multiplayer::MultiplayerService {
public:
    struct Search {
        bool automatic = false;  // findAutoMatch, else findMatch
        varko::multiplayer::MatchRequest request;
        MatchCallback callback;
    };

    std::vector<Search> searches;
    int cancels = 0;
    int finishes = 0;
    std::vector<varko::multiplayer::MultiplayerServiceListener*> listeners;

    void findMatch(const varko::multiplayer::MatchRequest& request, const MatchCallback& callback) override {
        searches.push_back({false, request, callback});
    }
    void findAutoMatch(const varko::multiplayer::MatchRequest& request, const MatchCallback& callback) override {
        searches.push_back({true, request, callback});
    }
    void cancelAutoMatch() override { ++cancels; }
    void finishAutoMatch() override { ++finishes; }
    void addPlayersToMatch(varko::multiplayer::MultiplayerMatch*, const varko::multiplayer::MatchRequest&,
                           const ErrorCallback& callback) override {
        // Answers at once with a default-built error value, before returning, unlike the searches.
        if (callback) callback({});
    }
    std::shared_ptr<varko::multiplayer::MultiplayerMatch> getCurrentMatch() override { return nullptr; }
    void addListener(varko::multiplayer::MultiplayerServiceListener* listener) override {
        listeners.push_back(listener);
    }
    void removeListener(varko::multiplayer::MultiplayerServiceListener* listener) override {
        // std::erase removes every copy, so a listener added twice is gone after one removal.
        std::erase(listeners, listener);
    }
};

}  // namespace dk::test
