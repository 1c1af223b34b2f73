#include "game/services/ExternalService.h"

#include "engine/core/base/Log.h"
#include "game/app/XJTextKeys.h"
#include "game/match/support/XJUtilities.h"
#include "game/services/XJLeaderboardManager.h"

ExternalService* ExternalService::getInstance() {
    static ExternalService* instance = new ExternalService();
    return instance;
}

// The manager exists from the start, so callers never meet a missing one before start-up ran.
ExternalService::ExternalService() : leaderboardManager(std::make_shared<XJLeaderboardManager>()) {}

ExternalService::~ExternalService() = default;

std::string ExternalService::getPlayerAlias() const { return XJUtilities::localize(XJTextKeys::Guest, true); }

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
