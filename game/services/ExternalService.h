#pragma once
// The game's facade to the platform services. Least stand-in until start-up signs the player in:
// the player's identity and the loading of leaderboard scores go to the game-center service when
// one has been installed (nobody installs one yet, so nobody is signed in); scores are logged and
// refused, a rewarded video is granted at once, and the leaderboard identifiers are known.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/services/XJLeaderboardManager.h"

namespace varko::gamecenter {
class GameCenterService;
}

class ExternalService {
public:
    // The one instance, built on the first call and never destroyed.
    static ExternalService* getInstance();

    ExternalService(const ExternalService&) = delete;
    ExternalService& operator=(const ExternalService&) = delete;

    using ScoresCallback = std::function<void(std::vector<XJLeaderboardManager::ScoreInfo>, bool failed)>;

    // A game-center service is installed and its local player is authenticated.
    bool isLoggedIn() const;
    // The authenticated local player's id on the game service; empty while nobody is signed in.
    std::string getPlayerId() const;
    // The authenticated local player's alias; when that is empty or nobody is signed in, the
    // localised "Guest" in upper case.
    std::string getPlayerAlias() const;
    // The first ten ranks of today's scores of the leaderboard (of those players only when ids are
    // given), then the local player's own score when he has one outside them. Signed out or on a
    // service error: an empty list and failed = true. Answers once, on the main thread; signed out
    // before returning. An empty callback is not called.
    void loadScores(const std::string& leaderboardId, const std::vector<std::string>& playerIds,
                    const ScoresCallback& callback);
    // Calls `callback`, when set, with true before returning; the flag is not read.
    void showRewardedVideo(bool flag, const std::function<void(bool)>& callback);
    // Reports a score to a leaderboard. Not signed in: the score is logged and `callback`, when
    // set, learns false.
    void submitScore(const std::string& leaderboardId, std::int64_t score, const std::function<void(bool)>& callback);

    std::shared_ptr<XJLeaderboardManager> leaderboardManager;
    // The game service; null until one is installed.
    std::shared_ptr<varko::gamecenter::GameCenterService> gameCenterService;

private:
    ExternalService();
    ~ExternalService();
};
