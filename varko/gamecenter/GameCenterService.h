#pragma once
// The game service: sign-in of the local player, players, friends, achievements, leaderboard scores
// and the service's own screens. Main thread only; every answer arrives on the main thread.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "varko/gamecenter/Achievement.h"
#include "varko/gamecenter/AchievementDescription.h"
#include "varko/gamecenter/Leaderboard.h"
#include "varko/gamecenter/LocalPlayer.h"
#include "varko/gamecenter/Player.h"
#include "varko/gamecenter/Score.h"

namespace varko::gamecenter {

class GameCenterServiceListener;

class GameCenterService {
public:
    // The error value of every answer. Only code 0 with an empty message is success; code 0 with a
    // message is an error too.
    struct Error {
        std::int64_t code = 0;
        std::string message;

        bool isSuccess() const { return code == 0 && message.empty(); }
    };

    // Every callback is called exactly once unless an operation says otherwise; an empty callback
    // is not called.
    using LoginCallback = std::function<void(const LocalPlayer&, const Error&)>;
    using ErrorCallback = std::function<void(const Error&)>;
    using PlayersCallback = std::function<void(std::vector<Player>, const Error&)>;
    using AchievementsCallback = std::function<void(const std::vector<Achievement>&, const Error&)>;
    using AchievementDescriptionsCallback =
        std::function<void(const std::vector<AchievementDescription>&, const Error&)>;
    using LeaderboardCallback = std::function<void(const Leaderboard&, const Error&)>;

    virtual ~GameCenterService() = default;

    // Registered at most once, never owned; told of every change of the sign-in state.
    virtual void addListener(GameCenterServiceListener* listener) = 0;
    virtual void removeListener(GameCenterServiceListener* listener) = 0;
    virtual void login(const LoginCallback& callback) = 0;
    virtual LocalPlayer getLocalPlayer() = 0;
    // Writes the player's photo as a JPEG file at `path`; an empty id means the local player.
    virtual void loadPlayerImage(const std::string& playerID, const std::string& path,
                                 const ErrorCallback& callback) = 0;
    virtual void loadPlayers(const std::vector<std::string>& playerIDs, const PlayersCallback& callback) = 0;
    virtual void loadFriends(const PlayersCallback& callback) = 0;
    virtual void loadAchievements(const AchievementsCallback& callback) = 0;
    virtual void loadAchievementDescriptions(const AchievementDescriptionsCallback& callback) = 0;
    // One page of a leaderboard, answered as a completed copy of the given record: the scores
    // appended, localPlayerScore replaced when the player has one, the title set.
    virtual void loadScores(const Leaderboard& leaderboard, const LeaderboardCallback& callback) = 0;
    // Reports value to leaderboardIdentifier; the other fields are not used.
    virtual void reportScore(const Score& score, const ErrorCallback& callback) = 0;
    // Adds value to the local player's current score in that leaderboard.
    virtual void addScore(const Score& score, const ErrorCallback& callback) = 0;
    virtual void reportAchievements(const std::vector<Achievement>& achievements, const ErrorCallback& callback) = 0;
    virtual void resetAchievements(const ErrorCallback& callback) = 0;
    // The callback runs when the screen is closed.
    virtual void showAchievements(const ErrorCallback& callback) = 0;
    // An empty id shows the leaderboards without choosing one.
    virtual void showLeaderboards(const std::string& leaderboardID, const ErrorCallback& callback) = 0;
};

}  // namespace varko::gamecenter
