/*
 * Answers the game service's requests to show achievements or leaderboards: it loads the data
 * asynchronously, then shows it in an XJGameServiceDialog. Each present call first passes begin,
 * which refuses while busy_ is set or a dialog is open and otherwise sets busy_. The loading
 * callbacks hold the presenter only weakly and end in show, which clears busy_ and opens the
 * dialog. Leaderboards are fetched one board at a time through a shared LeaderboardLoad, and then
 * the names of all players seen are fetched in one call. Each path here that ends without a dialog
 * runs the caller's closed callback; when a dialog opens, the dialog runs it on going away.
 */
#include "game/services/linux/XJGameServiceScreens.h"

#include <map>
#include <set>
#include <utility>

#include "engine/core/Director.h"
#include "engine/core/base/Log.h"
#include "game/gui/dialogs/XJDialog.h"
#include "game/match/support/XJTextKeys.h"
#include "game/match/support/XJUtilities.h"
#include "game/services/XJLeaderboardManager.h"
#include "game/services/XJWeakNodeRef.h"
#include "varko/gamecenter/LeaderboardQuery.h"

namespace {

using varko::gamecenter::GameCenterService;
using Error = GameCenterService::Error;

constexpr double kCompletePercent = 100.0;

// The dialog of this process's presenter, so a second request finds it.
XJWeakNodeRef<XJGameServiceDialog>& openDialog() {
    // A function-local static, so every presenter in the process shares it. The weak reference
    // reads empty once the dialog is freed, which lets begin accept the next request.
    static XJWeakNodeRef<XJGameServiceDialog> dialog;
    return dialog;
}

}  // namespace

// The state of one leaderboards request, shared by its callbacks. ids lists the boards to fetch
// and boards receives them in the same order, so boards.size() is the index of the next id. closed
// is the caller's callback.
struct XJGameServiceScreens::LeaderboardLoad {
    std::vector<std::string> ids;
    std::vector<varko::gamecenter::Leaderboard> boards;
    std::function<void()> closed;
};

XJGameServiceScreens::XJGameServiceScreens(std::weak_ptr<GameCenterService> service) : service_(std::move(service)) {}

XJGameServiceDialog* XJGameServiceScreens::getOpenDialog() const { return openDialog().get(); }

const char* XJGameServiceScreens::headingKey(const std::string& leaderboardID) {
    if (leaderboardID == XJLeaderboardManager::kClassicLeaderboard) return XJTextKeys::lr_classicF_title;
    if (leaderboardID == XJLeaderboardManager::kStreetLeaderboard) return XJTextKeys::lr_streetF_title;
    if (leaderboardID == XJLeaderboardManager::kJupiterLeaderboard) return XJTextKeys::lr_jupiterF_title;
    if (leaderboardID == XJLeaderboardManager::kStormLeaderboard) return XJTextKeys::lr_stormF_title;
    // Any other id falls back to the general leaderboards title.
    return XJTextKeys::mm_leaderboards;
}

std::vector<XJGameServiceScreens::Row> XJGameServiceScreens::achievementRows(
    const std::vector<varko::gamecenter::AchievementDescription>& descriptions,
    const std::vector<varko::gamecenter::Achievement>& achievements) {
    std::set<std::string> done;
    for (const auto& achievement : achievements) {
        // Only a full 100 % counts, so a partly reached achievement shows as not done; an
        // achievement with no description is not listed at all.
        if (achievement.percentComplete >= kCompletePercent) done.insert(achievement.identifier);
    }
    std::vector<Row> rows;
    rows.reserve(descriptions.size());
    for (const auto& description : descriptions) {
        Row row;
        row.kind = Row::Kind::achievement;
        row.name = XJUtilities::localize(description.title);
        row.done = done.count(description.identifier) > 0;
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<XJGameServiceScreens::Row> XJGameServiceScreens::leaderboardRows(
    const std::vector<varko::gamecenter::Leaderboard>& boards, const std::vector<varko::gamecenter::Player>& players,
    const std::string& localPlayerID) {
    std::map<std::string, std::string> names;
    // emplace keeps the first alias given when a player id repeats.
    for (const auto& player : players) names.emplace(player.playerID, player.alias);
    std::vector<Row> rows;
    for (const auto& board : boards) {
        Row heading;
        heading.kind = Row::Kind::heading;
        heading.name = XJUtilities::localize(headingKey(board.query.leaderboardID), true);
        rows.push_back(std::move(heading));
        if (board.scores.empty()) {
            Row note;
            note.kind = Row::Kind::note;
            note.name = XJUtilities::localize(XJTextKeys::gc_no_scores);
            rows.push_back(std::move(note));
            continue;
        }
        for (const auto& score : board.scores) {
            Row row;
            row.kind = Row::Kind::score;
            row.rank = std::to_string(score.rank);
            const auto name = names.find(score.playerID);
            // A player the service did not name, or named with an empty alias, is shown by id.
            row.name = name != names.end() && !name->second.empty() ? name->second : score.playerID;
            // With no formatted text the raw value is shown in its decimal form.
            row.value = score.formattedValue.empty() ? std::to_string(score.value) : score.formattedValue;
            // An empty local id highlights nothing, so scores with empty player ids are not taken
            // for the local player's.
            row.highlighted = !localPlayerID.empty() && score.playerID == localPlayerID;
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

bool XJGameServiceScreens::begin(const std::function<void()>& closed) {
    // Nowhere to show a screen, or one already coming or open: nothing more is shown.
    if (busy_ || openDialog() || !dk::Director::getInstance()->getRunningScene() || service_.expired()) {
        if (closed) closed();
        return false;
    }
    // busy_ stays set until show runs, or until a loading step finds the service gone, so requests
    // in between are refused.
    busy_ = true;
    return true;
}

void XJGameServiceScreens::presentAchievements(const std::function<void()>& closed) {
    if (!begin(closed)) return;
    auto service = service_.lock();
    // The callbacks capture only a weak pointer, so the service's pending loads do not keep the
    // presenter alive; if it is gone they still run closed.
    std::weak_ptr<XJGameServiceScreens> weak = weak_from_this();
    service->loadAchievementDescriptions(
        [weak, closed](const std::vector<varko::gamecenter::AchievementDescription>& descriptions, const Error&) {
            auto self = weak.lock();
            auto center = self ? self->service_.lock() : nullptr;
            // The service may have gone while the descriptions loaded; busy_ is cleared only if
            // the presenter itself still exists.
            if (!center) {
                if (self) self->busy_ = false;
                if (closed) closed();
                return;
            }
            // descriptions is captured by value, so the second callback has its own copy after
            // this one returns.
            center->loadAchievements([weak, closed, descriptions](
                                         const std::vector<varko::gamecenter::Achievement>& reached,
                                         const Error& error) {
                auto self = weak.lock();
                if (!self) {
                    if (closed) closed();
                    return;
                }
                // What could not be read shows as not reached rather than no screen at all.
                if (!error.isSuccess())
                    dk::log("XJGameServiceScreens: achievements not read: %s", error.message.c_str());
                self->show(XJTextKeys::mm_achievements,
                           achievementRows(descriptions,
                                           error.isSuccess() ? reached : std::vector<varko::gamecenter::Achievement>{}),
                           closed);
            });
        });
}

void XJGameServiceScreens::presentLeaderboards(const std::string& leaderboardID, const std::function<void()>& closed) {
    if (!begin(closed)) return;
    // The load is shared, so every scores callback appends to the same list and can pass it on to
    // the next step.
    auto load = std::make_shared<LeaderboardLoad>();
    if (leaderboardID.empty()) {
        load->ids = {XJLeaderboardManager::kClassicLeaderboard, XJLeaderboardManager::kStreetLeaderboard,
                     XJLeaderboardManager::kJupiterLeaderboard, XJLeaderboardManager::kStormLeaderboard};
    } else {
        load->ids = {leaderboardID};
    }
    load->closed = closed;
    // Starts the chain: each call fetches one board, or the player names once all boards are in.
    loadNextBoard(load);
}

void XJGameServiceScreens::loadNextBoard(const std::shared_ptr<LeaderboardLoad>& load) {
    auto service = service_.lock();
    // The service can go away between boards; the request then ends without a screen and busy_ is
    // cleared.
    if (!service) {
        busy_ = false;
        if (load->closed) load->closed();
        return;
    }
    std::weak_ptr<XJGameServiceScreens> weak = weak_from_this();
    if (load->boards.size() < load->ids.size()) {
        varko::gamecenter::Leaderboard request;
        // boards.size() is both the count of boards that have arrived and the index of the next
        // id. With four ids the chain makes four loadScores calls and then one loadPlayers call.
        request.query.leaderboardID = load->ids[load->boards.size()];
        request.query.timeScope = varko::gamecenter::LeaderboardQuery::allTime;
        request.query.playerScope = varko::gamecenter::LeaderboardQuery::allPlayers;
        // Ranks from 1 over kScoresPerBoard places: the top 25 of all players, all time.
        request.query.rangeLocation = 1;
        request.query.rangeLength = kScoresPerBoard;
        service->loadScores(request,
                            [weak, load, request](const varko::gamecenter::Leaderboard& board, const Error& error) {
                                // A board that cannot be read is listed empty.
                                load->boards.push_back(error.isSuccess() ? board : request);
                                if (auto self = weak.lock()) {
                                    self->loadNextBoard(load);
                                } else if (load->closed) {
                                    load->closed();
                                }
                            });
        return;
    }
    std::vector<std::string> ids;
    std::set<std::string> asked;
    // Each player id is asked for once, in the order it is first seen across the boards.
    for (const auto& board : load->boards) {
        for (const auto& score : board.scores) {
            if (asked.insert(score.playerID).second) ids.push_back(score.playerID);
        }
    }
    // Taken now, so the callback highlights the player who was signed in when the names were asked
    // for.
    const std::string localID = service->getLocalPlayer().playerID;
    service->loadPlayers(
        ids, [weak, load, localID](std::vector<varko::gamecenter::Player> players, const Error& error) {
            auto self = weak.lock();
            if (!self) {
                if (load->closed) load->closed();
                return;
            }
            // Without names, every score is shown by player id.
            if (!error.isSuccess()) players.clear();
            self->show(XJTextKeys::mm_leaderboards, leaderboardRows(load->boards, players, localID), load->closed);
        });
}

void XJGameServiceScreens::show(const std::string& titleKey, const std::vector<Row>& rows,
                                const std::function<void()>& closed) {
    // Cleared first, so the presenter takes new requests whether or not the dialog can be built.
    busy_ = false;
    XJGameServiceDialog* dialog =
        dk::Director::getInstance()->getRunningScene() ? XJGameServiceDialog::create(titleKey, rows) : nullptr;
    if (!dialog) {
        if (closed) closed();
        return;
    }
    // From here on the dialog runs closed once, when it closes or is freed.
    dialog->onClosed = closed;
    // Recording the dialog makes begin refuse requests for as long as the dialog lives.
    openDialog().reset(dialog);
    dialog->show(true, nullptr);
}
