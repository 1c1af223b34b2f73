#pragma once
// The game service on Linux: one local player on this machine and no server. The player's id,
// leaderboards and achievements live in the settings store (dk::UserDefault), every write flushed
// to disk; the service's screens are shown by a presenter the game installs. Main thread only.
// Answers come on a later turn of the main queue, never inside the call, except the screens'.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "varko/gamecenter/GameCenterService.h"
#include "varko/gamecenter/GameCenterServiceListener.h"
#include "varko/gamecenter/linux/ScreenPresenter.h"
#include "varko/multiplayer/ListenerList.h"

namespace varko::gamecenter {

class LinuxGameCenterService : public GameCenterService, public std::enable_shared_from_this<LinuxGameCenterService> {
public:
    // Now, in seconds since 1970.
    using Clock = std::function<double()>;

    // Settings-store keys: the player id (32 lowercase hex digits), the display name the player
    // chose, and the JSON texts of the leaderboards and achievements.
    static constexpr char kPlayerIDKey[] = "gc_player_id";
    static constexpr char kAliasKey[] = "gc_alias";
    static constexpr char kScoresKey[] = "gc_scores";
    static constexpr char kAchievementsKey[] = "gc_achievements";
    // The message of an answer whose change could not be written to disk (it stays in memory).
    static constexpr char kWriteFailedMessage[] = "Error writing file";

    // Reads the stored player id, or draws one from the kernel's random source and stores it. The
    // clock defaults to the system's.
    static std::shared_ptr<LinuxGameCenterService> create(Clock clock = {});

    LinuxGameCenterService(const LinuxGameCenterService&) = delete;
    LinuxGameCenterService& operator=(const LinuxGameCenterService&) = delete;

    // Shows the achievements and leaderboards screens; null: none, and they answer at once.
    void setScreenPresenter(std::shared_ptr<ScreenPresenter> presenter) { _presenter = std::move(presenter); }

    void addListener(GameCenterServiceListener* listener) override { _listeners.add(listener); }
    void removeListener(GameCenterServiceListener* listener) override { _listeners.remove(listener); }
    // Signs in at once (there is no sign-in screen) and answers with the player on the next turn of
    // the main queue; the first sign-in also tells the listeners, just before that answer. When no
    // id could be drawn, answers signed out with the errno value and its text.
    void login(const LoginCallback& callback) override;
    // Signed in: the stored id and the alias, the setting "gc_alias" unless it is empty once
    // cleaned, else the system's user name (see cleanAlias).
    LocalPlayer getLocalPlayer() override;
    // There are no photos and nothing is written: the local player (or an empty id) and players
    // with a stored score answer code 0 "Unkown error", anyone else "Player not found".
    void loadPlayerImage(const std::string& playerID, const std::string& path, const ErrorCallback& callback) override;
    // The local player and the players with a stored score, in the order asked, once each;
    // unknown ids are left out.
    void loadPlayers(const std::vector<std::string>& playerIDs, const PlayersCallback& callback) override;
    // Nobody.
    void loadFriends(const PlayersCallback& callback) override;
    // The stored achievements in id order.
    void loadAchievements(const AchievementsCallback& callback) override;
    // The game's 36 achievements; titles are text keys.
    void loadAchievementDescriptions(const AchievementDescriptionsCallback& callback) override;
    // Time scope 0 and 1: each player's best of today or this week by the local calendar (weeks
    // start on Monday); anything else all time. Ranks count from 1 over that scope; localPlayerScore is the
    // local player's ranked score there. Friends only: no scores (no friends). Player ids keep
    // those players' scores. Range (rangeLocation from 1, rangeLength) picks that page of what
    // remains; rangeLength 0 picks the first 25, a negative one none. The title is the id.
    void loadScores(const Leaderboard& leaderboard, const LeaderboardCallback& callback) override;
    // Keeps the local player's best value per leaderboard, and of the day and the week, with the
    // date each was reached; the player's entry is kept however many others rank above it.
    void reportScore(const Score& score, const ErrorCallback& callback) override;
    // Loads the all-time score and reports it plus value (saturated at the 64-bit range).
    void addScore(const Score& score, const ErrorCallback& callback) override;
    // Keeps each achievement's highest percent (held to 0..100) with the date it was reached.
    void reportAchievements(const std::vector<Achievement>& achievements, const ErrorCallback& callback) override;
    void resetAchievements(const ErrorCallback& callback) override;
    // Through the presenter; the callback runs once its screen has closed.
    void showAchievements(const ErrorCallback& callback) override;
    void showLeaderboards(const std::string& leaderboardID, const ErrorCallback& callback) override;

private:
    explicit LinuxGameCenterService(Clock clock);

    // 0 when the service has an id, else the errno value of the failed draw.
    int ensurePlayerID();
    std::string currentAlias() const;
    bool isKnownPlayer(const std::string& playerID) const;
    Error writeStore(const char* key, const std::string& text);

    Clock _clock;
    std::string _playerID;
    bool _signedIn = false;
    multiplayer::ListenerList<GameCenterServiceListener> _listeners;
    std::shared_ptr<ScreenPresenter> _presenter;
};

}  // namespace varko::gamecenter
