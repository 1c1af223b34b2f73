#pragma once
#include <functional>
#include <string>

namespace varko::gamecenter {

// Shows the game service's screens with the game's own interface; the game installs one in the
// service. Each call must call `closed` once, when its screen has gone away.
class ScreenPresenter {
public:
    virtual ~ScreenPresenter() = default;

    virtual void presentAchievements(const std::function<void()>& closed) = 0;
    // An empty id shows the leaderboards without choosing one.
    virtual void presentLeaderboards(const std::string& leaderboardID, const std::function<void()>& closed) = 0;
};

}  // namespace varko::gamecenter
