#pragma once
// A game-center service whose answers the test writes and releases: leaderboard pages (cut to the
// range a query asks for) and player names come from its fields, and every score and player answer
// waits in a queue until the test calls answerNext or answerAll, as a service answering over the
// network would. Reports and screens are recorded and answered at once. Installing it in the facade signs its
// local player in for the life of a ScopedGameCenter.
#include <algorithm>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/services/ExternalService.h"
#include "varko/gamecenter/GameCenterService.h"

namespace dk::test {

class ScriptedGameCenter : public varko::gamecenter::GameCenterService {
public:
    using Score = varko::gamecenter::Score;

    // The page every score query answers, the local player's own score (an empty player id: none),
    // the names loadPlayers knows, and the errors the two answers carry.
    std::vector<Score> scores;
    Score localPlayerScore;
    std::map<std::string, std::string> names;
    Error scoresError;
    Error playersError;
    varko::gamecenter::LocalPlayer local;
    // The error every report answers.
    Error reportError;
    // What was asked.
    std::vector<varko::gamecenter::LeaderboardQuery> queries;
    std::vector<std::vector<std::string>> playerRequests;
    std::vector<Score> reportedScores;
    std::vector<std::vector<varko::gamecenter::Achievement>> reportedAchievements;
    // "achievements", or "leaderboards:" and the id, per screen opened.
    std::vector<std::string> screens;

    ScriptedGameCenter() {
        local.playerID = "G:local";
        local.alias = "Lucia";
        local.isAuthenticated = true;
    }

    // A score of `value` for the player at that rank (ranks count from 1).
    static Score score(const std::string& playerID, std::int64_t value, std::int64_t rank) {
        Score s;
        s.playerID = playerID;
        s.value = value;
        s.rank = rank;
        return s;
    }

    std::size_t pending() const { return answers_.size(); }
    // Runs the oldest waiting answer; false when none waits.
    bool answerNext() {
        if (answers_.empty()) return false;
        std::function<void()> answer = std::move(answers_.front());
        answers_.pop_front();
        answer();
        return true;
    }
    // Runs answers until none waits, including those the answers themselves cause.
    void answerAll() {
        while (answerNext()) {
        }
    }

    void addListener(varko::gamecenter::GameCenterServiceListener*) override {}
    void removeListener(varko::gamecenter::GameCenterServiceListener*) override {}
    void login(const LoginCallback& callback) override {
        if (callback) callback(local, Error{});
    }
    varko::gamecenter::LocalPlayer getLocalPlayer() override { return local; }
    void loadPlayerImage(const std::string&, const std::string&, const ErrorCallback& callback) override {
        if (callback) callback(Error{0, "Unkown error"});
    }
    void loadPlayers(const std::vector<std::string>& playerIDs, const PlayersCallback& callback) override {
        playerRequests.push_back(playerIDs);
        std::vector<varko::gamecenter::Player> players;
        for (const auto& id : playerIDs) {
            const auto it = names.find(id);
            if (it != names.end()) players.push_back(varko::gamecenter::Player{id, it->second, false});
        }
        const Error error = playersError;
        if (!error.isSuccess()) players.clear();
        answers_.push_back([callback, players, error] {
            if (callback) callback(players, error);
        });
    }
    void loadFriends(const PlayersCallback& callback) override {
        if (callback) callback({}, Error{});
    }
    void loadAchievements(const AchievementsCallback& callback) override {
        if (callback) callback({}, Error{});
    }
    void loadAchievementDescriptions(const AchievementDescriptionsCallback& callback) override {
        if (callback) callback({}, Error{});
    }
    void loadScores(const varko::gamecenter::Leaderboard& leaderboard, const LeaderboardCallback& callback) override {
        queries.push_back(leaderboard.query);
        varko::gamecenter::Leaderboard answer = leaderboard;
        const Error error = scoresError;
        if (error.isSuccess()) {
            // The page the query asks for, as the service would cut it.
            const auto& query = leaderboard.query;
            std::size_t first = 0, count = scores.size();
            if (query.rangeLength > 0) {
                first = std::min<std::size_t>(scores.size(), std::size_t(std::max(query.rangeLocation, 1) - 1));
                count = std::min<std::size_t>(scores.size() - first, std::size_t(query.rangeLength));
            }
            answer.scores.assign(scores.begin() + std::ptrdiff_t(first),
                                 scores.begin() + std::ptrdiff_t(first + count));
            answer.localPlayerScore = localPlayerScore;
            answer.title = leaderboard.query.leaderboardID;
        }
        answers_.push_back([callback, answer, error] {
            if (callback) callback(answer, error);
        });
    }
    void reportScore(const Score& score, const ErrorCallback& callback) override {
        reportedScores.push_back(score);
        if (callback) callback(reportError);
    }
    void addScore(const Score&, const ErrorCallback& callback) override {
        if (callback) callback(Error{});
    }
    void reportAchievements(const std::vector<varko::gamecenter::Achievement>& achievements,
                            const ErrorCallback& callback) override {
        reportedAchievements.push_back(achievements);
        if (callback) callback(reportError);
    }
    void resetAchievements(const ErrorCallback& callback) override {
        if (callback) callback(Error{});
    }
    void showAchievements(const ErrorCallback& callback) override {
        screens.push_back("achievements");
        if (callback) callback(Error{});
    }
    void showLeaderboards(const std::string& id, const ErrorCallback& callback) override {
        screens.push_back("leaderboards:" + id);
        if (callback) callback(Error{});
    }

private:
    std::deque<std::function<void()>> answers_;
};

// Installs a scripted service in the facade and takes it out again.
class ScopedGameCenter {
public:
    ScopedGameCenter() : service(std::make_shared<ScriptedGameCenter>()) {
        ExternalService::getInstance()->gameCenterService = service;
    }
    ~ScopedGameCenter() { ExternalService::getInstance()->gameCenterService = nullptr; }
    ScopedGameCenter(const ScopedGameCenter&) = delete;
    ScopedGameCenter& operator=(const ScopedGameCenter&) = delete;

    ScriptedGameCenter* operator->() const { return service.get(); }

    std::shared_ptr<ScriptedGameCenter> service;
};

}  // namespace dk::test
