#include "game/services/ExternalService.h"

#include <utility>

#include "engine/core/base/Log.h"
#include "game/app/XJTextKeys.h"
#include "game/match/support/XJUtilities.h"
#include "varko/gamecenter/GameCenterService.h"

namespace {

using varko::gamecenter::GameCenterService;
using ScoreInfo = XJLeaderboardManager::ScoreInfo;

constexpr std::int32_t kTodayScope = 0;
constexpr std::int32_t kAllPlayersScope = 0;
constexpr std::int32_t kTopTen = 10;

// The low 32 bits, as a signed value.
std::int32_t low32(std::int64_t value) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(value)); }

// The service counts ranks from 1; an entry counts them from 0, as its position in a table does.
std::int32_t entryRank(std::int64_t serviceRank) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(serviceRank) - 1u);
}

}  // namespace

ExternalService* ExternalService::getInstance() {
    static ExternalService* instance = new ExternalService();
    return instance;
}

// The manager exists from the start, so callers never meet a missing one before start-up ran.
ExternalService::ExternalService() : leaderboardManager(std::make_shared<XJLeaderboardManager>()) {}

ExternalService::~ExternalService() = default;

bool ExternalService::isLoggedIn() const {
    return gameCenterService && gameCenterService->getLocalPlayer().isAuthenticated;
}

std::string ExternalService::getPlayerId() const {
    if (!gameCenterService) return std::string();
    const varko::gamecenter::LocalPlayer player = gameCenterService->getLocalPlayer();
    return player.isAuthenticated ? player.playerID : std::string();
}

std::string ExternalService::getPlayerAlias() const {
    std::string alias;
    if (gameCenterService) {
        const varko::gamecenter::LocalPlayer player = gameCenterService->getLocalPlayer();
        if (player.isAuthenticated) alias = player.alias;
    }
    return alias.empty() ? XJUtilities::localize(XJTextKeys::Guest, true) : alias;
}

void ExternalService::loadScores(const std::string& leaderboardId, const std::vector<std::string>& playerIds,
                                 const ScoresCallback& callback) {
    if (!isLoggedIn()) {
        if (callback) callback({}, true);
        return;
    }
    varko::gamecenter::Leaderboard request;
    request.query.leaderboardID = leaderboardId;
    request.query.playerIDs = playerIds;
    request.query.timeScope = kTodayScope;
    request.query.playerScope = kAllPlayersScope;
    request.query.rangeLocation = 1;
    request.query.rangeLength = kTopTen;
    // The service lives as long as the facade, which is never destroyed.
    std::shared_ptr<GameCenterService> service = gameCenterService;
    service->loadScores(
        request,
        [this, service, callback](const varko::gamecenter::Leaderboard& board, const GameCenterService::Error& error) {
            if (!error.isSuccess()) {
                if (callback) callback({}, true);
                return;
            }
            std::vector<std::string> ids;
            ids.reserve(board.scores.size());
            for (const auto& score : board.scores) ids.push_back(score.playerID);
            service->loadPlayers(
                ids,
                [this, scores = board.scores, local = board.localPlayerScore, callback](
                    std::vector<varko::gamecenter::Player> players, const GameCenterService::Error& playersError) {
                    if (!playersError.isSuccess()) {
                        if (callback) callback({}, true);
                        return;
                    }
                    // Each score goes with the player of the same id, so a player the service leaves out
                    // or answers out of order never lends his name to someone else's score.
                    const std::string localId = getPlayerId();
                    std::vector<ScoreInfo> entries;
                    bool localListed = false;
                    for (const auto& score : scores) {
                        for (const auto& player : players) {
                            if (player.playerID != score.playerID) continue;
                            entries.emplace_back(player.playerID, player.alias, low32(score.value),
                                                 entryRank(score.rank));
                            localListed = localListed || player.playerID == localId;
                            break;
                        }
                    }
                    if (!localListed && !local.playerID.empty()) {
                        entries.emplace_back(localId, getPlayerAlias(), low32(local.value), entryRank(local.rank));
                    }
                    if (callback) callback(std::move(entries), false);
                });
        });
}

void ExternalService::showRewardedVideo(bool /*flag*/, const std::function<void(bool)>& callback) {
    if (callback) callback(true);
}

void ExternalService::submitScore(const std::string& leaderboardId, std::int64_t score,
                                  const std::function<void(bool)>& callback) {
    // Nobody can sign in yet, so every score is refused.
    dk::log("ExternalService: not signed in; score %lld for \"%s\" not submitted", static_cast<long long>(score),
            leaderboardId.c_str());
    if (callback) callback(false);
}
