#pragma once
// The game's facade to the platform services. Least stand-in until sign-in, leaderboards and
// rewarded videos exist on Linux: nobody is signed in, scores are logged and refused, a rewarded
// video is granted at once, and the leaderboard identifiers are known.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class XJLeaderboardManager;

class ExternalService {
public:
    // The one instance, built on the first call and never destroyed.
    static ExternalService* getInstance();

    ExternalService(const ExternalService&) = delete;
    ExternalService& operator=(const ExternalService&) = delete;

    // Signed in to the platform's game service: never, here.
    bool isLoggedIn() const { return false; }
    // The signed-in player's id on the game service; empty while nobody is signed in (always, here).
    std::string getPlayerId() const { return std::string(); }
    // The signed-in player's alias; with nobody signed in, the localised "Guest" in upper case.
    std::string getPlayerAlias() const;
    // Calls `callback`, when set, with true before returning; the flag is not read.
    void showRewardedVideo(bool flag, const std::function<void(bool)>& callback);
    // Reports a score to a leaderboard. Not signed in: the score is logged and `callback`, when
    // set, learns false.
    void submitScore(const std::string& leaderboardId, std::int64_t score, const std::function<void(bool)>& callback);

    std::shared_ptr<XJLeaderboardManager> leaderboardManager;

private:
    ExternalService();
    ~ExternalService();
};
