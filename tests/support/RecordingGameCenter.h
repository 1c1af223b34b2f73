#pragma once
// A game-center service that records what it is asked and keeps every answer until the test gives
// it: sign-ins, achievements and photos wait in lists the test answers by index. Its local player
// is signed out until the test changes it.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "varko/gamecenter/GameCenterService.h"
#include "varko/gamecenter/GameCenterServiceListener.h"

namespace dk::test {

class RecordingGameCenter : public varko::gamecenter::GameCenterService {
public:
    struct ImageRequest {
        std::string playerID;
        std::string path;
        ErrorCallback callback;
    };

    varko::gamecenter::LocalPlayer local;
    std::vector<varko::gamecenter::GameCenterServiceListener*> listeners;
    std::vector<LoginCallback> logins;
    std::vector<AchievementsCallback> achievementRequests;
    std::vector<ImageRequest> imageRequests;

    // Signs the local player in (or not) and gives the waiting sign-in `index` its answer.
    void answerLogin(std::size_t index, bool authenticated, const Error& error = {}) {
        local.isAuthenticated = authenticated;
        if (authenticated) {
            if (local.playerID.empty()) local.playerID = "G:local";
        }
        const LoginCallback callback = logins.at(index);
        if (callback) callback(local, error);
    }
    // Tells every listener of the local player as it stands.
    void notifyListeners(const Error& error = {}) {
        const auto copy = listeners;
        for (auto* listener : copy) listener->onGameCenterLoginStateChanged(this, local, error);
    }

    void addListener(varko::gamecenter::GameCenterServiceListener* listener) override { listeners.push_back(listener); }
    void removeListener(varko::gamecenter::GameCenterServiceListener* listener) override {
        std::erase(listeners, listener);
    }
    void login(const LoginCallback& callback) override { logins.push_back(callback); }
    varko::gamecenter::LocalPlayer getLocalPlayer() override { return local; }
    void loadPlayerImage(const std::string& playerID, const std::string& path, const ErrorCallback& callback) override {
        imageRequests.push_back({playerID, path, callback});
    }
    void loadPlayers(const std::vector<std::string>&, const PlayersCallback& callback) override {
        if (callback) callback({}, Error{});
    }
    void loadFriends(const PlayersCallback& callback) override {
        if (callback) callback({}, Error{});
    }
    void loadAchievements(const AchievementsCallback& callback) override { achievementRequests.push_back(callback); }
    void loadAchievementDescriptions(const AchievementDescriptionsCallback& callback) override {
        if (callback) callback({}, Error{});
    }
    void loadScores(const varko::gamecenter::Leaderboard& leaderboard, const LeaderboardCallback& callback) override {
        if (callback) callback(leaderboard, Error{});
    }
    void reportScore(const varko::gamecenter::Score&, const ErrorCallback& callback) override {
        if (callback) callback(Error{});
    }
    void addScore(const varko::gamecenter::Score&, const ErrorCallback& callback) override {
        if (callback) callback(Error{});
    }
    void reportAchievements(const std::vector<varko::gamecenter::Achievement>&,
                            const ErrorCallback& callback) override {
        if (callback) callback(Error{});
    }
    void resetAchievements(const ErrorCallback& callback) override {
        if (callback) callback(Error{});
    }
    void showAchievements(const ErrorCallback& callback) override {
        if (callback) callback(Error{});
    }
    void showLeaderboards(const std::string&, const ErrorCallback& callback) override {
        if (callback) callback(Error{});
    }
};

}  // namespace dk::test
