#pragma once
// The game service's achievements and leaderboards screens on Linux, where the service has none of
// its own: the service's data read through its interface and shown in the game's list dialog. One
// screen at a time; a request while one loads or is open is answered at once.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/services/linux/XJGameServiceDialog.h"
#include "varko/gamecenter/GameCenterService.h"
#include "varko/gamecenter/linux/ScreenPresenter.h"

class XJGameServiceScreens : public varko::gamecenter::ScreenPresenter,
                             public std::enable_shared_from_this<XJGameServiceScreens> {
public:
    using Row = XJGameServiceDialog::Row;

    // Best scores listed per leaderboard.
    static constexpr int kScoresPerBoard = 25;

    // The service is not kept alive: it owns the presenter.
    explicit XJGameServiceScreens(std::weak_ptr<varko::gamecenter::GameCenterService> service);

    void presentAchievements(const std::function<void()>& closed) override;
    // An empty id lists the four fields' leaderboards one after another.
    void presentLeaderboards(const std::string& leaderboardID, const std::function<void()>& closed) override;

    // Every achievement the service describes, in its order, its title localised and marked done at
    // 100 %.
    static std::vector<Row> achievementRows(const std::vector<varko::gamecenter::AchievementDescription>& descriptions,
                                            const std::vector<varko::gamecenter::Achievement>& achievements);
    // A heading per leaderboard, then its scores with the players' names (the id when the service
    // named nobody), the local player's highlighted; "no scores yet" under an empty one.
    static std::vector<Row> leaderboardRows(const std::vector<varko::gamecenter::Leaderboard>& boards,
                                            const std::vector<varko::gamecenter::Player>& players,
                                            const std::string& localPlayerID);
    // The heading text key of a leaderboard.
    static const char* headingKey(const std::string& leaderboardID);

    // The dialog on screen, or null.
    XJGameServiceDialog* getOpenDialog() const;

private:
    struct LeaderboardLoad;

    bool begin(const std::function<void()>& closed);
    void loadNextBoard(const std::shared_ptr<LeaderboardLoad>& load);
    void show(const std::string& titleKey, const std::vector<Row>& rows, const std::function<void()>& closed);

    std::weak_ptr<varko::gamecenter::GameCenterService> service_;
    bool busy_ = false;
};
