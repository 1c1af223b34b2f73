/*
 * Tracks which of the 36 achievements the game service has accepted, keeping them in user defaults
 * as a JSON list of ids. Stats checks, basket streaks and triple-multiplier counts call submit,
 * which skips unlocked ids and asks ExternalService. Only an accepted answer unlocks the id and
 * saves. Challenge achievements map to stats keys through a parallel table.
 */
#include "game/services/XJAchievementManager.h"

#include <unordered_map>

#include "engine/core/files/UserDefault.h"
#include "game/services/ExternalService.h"
#include "game/services/state/GameState.h"
#include "varko/utils/Json.h"

namespace {

// The last 14 achievements belong to challenges, in the same order as their keys below.
constexpr std::size_t kFirstChallenge = 22;
// Position i pairs with achievement id 22 + i: index 22 is the clean-shot key and index 35 the
// meteors key, so 22 + 14 covers the list exactly.
const std::array<const char*, 14> kChallengeKeys = {
    "cleanShot", "weirdBalls", "hoopInMotion", "level_01", "level_02", "level_03", "level_04",
    "level_05",  "level_06",   "level_07",     "level_08", "level_09", "level_10", "ch_meteors",
};

// Submits ids[i] while value >= thresholds[i], stopping at the first threshold not met.
template <std::size_t count>
void submitLadder(XJAchievementManager& manager, std::int32_t value, const std::array<std::int32_t, count>& thresholds,
                  const std::array<const char*, count>& ids) {
    // Thresholds ascend. For a value of 4000 against {1000, 3000, 5000, ...}, the first two ids
    // are submitted and the loop stops at 5000.
    for (std::size_t i = 0; i < count && value >= thresholds[i]; ++i) manager.submit(ids[i]);
}

}  // namespace

const std::array<std::string, 36>& XJAchievementManager::getAchievementIds() {
    static const std::array<std::string, 36> ids = {
        "grp.xj3baskets",    "grp.xj5baskets",    "grp.xj10cleans",       "grp.xj1000points",
        "grp.xj3000points",  "grp.xj5000points",  "grp.xj10000points",    "grp.xj20000points",
        "grp.xjdownbasket",  "grp.xjrate",        "grp.xj20yihaa",        "grp.xj10games",
        "grp.xj50games",     "grp.xj100games",    "grp.xjfirstWinOnline", "grp.xjfirstWinVSComputer",
        "grp.xjwin5",        "grp.xjwin10",       "grp.xjwin25",          "grp.xjwin100",
        "grp.xjwin500",      "grp.xjwin1000",     "grp.xjChlSwish",       "grp.xjChlWeird",
        "grp.xjChlHIM",      "grp.xjChlMasterL1", "grp.xjChlMasterL2",    "grp.xjChlMasterL3",
        "grp.xjChlMasterL4", "grp.xjChlMasterL5", "grp.xjChlMasterL6",    "grp.xjChlMasterL7",
        "grp.xjChlMasterL8", "grp.xjChlMasterL9", "grp.xjChlMasterL10",   "grp.xjChlAsteroids",
    };
    return ids;
}

XJAchievementManager::XJAchievementManager() { load(); }

void XJAchievementManager::load() {
    const std::string text = dk::UserDefault::getInstance()->getStringForKey(kStoreKey, "");
    if (text.empty()) return;
    std::vector<std::string> ids;
    // Missing or unreadable stored text leaves the set as it is. Otherwise the stored ids are
    // added to any already present.
    if (!varko::jsonToStringVector(text, ids)) return;
    unlockedIds_.insert(ids.begin(), ids.end());
}

void XJAchievementManager::save() {
    // The whole set is written each time. An empty JSON result writes nothing.
    const std::string text =
        varko::stringVectorToJson(std::vector<std::string>(unlockedIds_.begin(), unlockedIds_.end()));
    if (text.empty()) return;
    dk::UserDefault* store = dk::UserDefault::getInstance();
    store->setStringForKey(kStoreKey, text);
    store->flush();
}

bool XJAchievementManager::isUnlocked(const std::string& id) const { return unlockedIds_.count(id) != 0; }

void XJAchievementManager::submit(const std::string& id) {
    // An id whose submission is still unanswered is not yet in the set, so calling submit again
    // sends it again.
    if (isUnlocked(id)) return;
    // The answer may arrive after this manager is gone. The expired weak pointer stops the
    // callback from touching it.
    std::weak_ptr<bool> alive = alive_;
    ExternalService::getInstance()->submitAchievement(id, [this, alive, id](bool accepted) {
        // A rejected submission stays locked, so a later check submits it again.
        if (!accepted || alive.expired()) return;
        unlockedIds_.insert(id);
        save();
    });
}

void XJAchievementManager::addUnlocked(const std::vector<std::string>& ids) {
    // These ids are only held in memory until an accepted submit calls save.
    unlockedIds_.insert(ids.begin(), ids.end());
}

std::string XJAchievementManager::getChallengeKey(const std::string& id) {
    // Built once, on the first call, from the challenge slice of the id list.
    static const std::unordered_map<std::string, std::string> keys = [] {
        std::unordered_map<std::string, std::string> map;
        for (std::size_t i = 0; i < kChallengeKeys.size(); ++i)
            map.emplace(getAchievementIds()[kFirstChallenge + i], kChallengeKeys[i]);
        return map;
    }();
    const auto it = keys.find(id);
    // Ids outside the challenge slice are answered unchanged.
    return it == keys.end() ? id : it->second;
}

void XJAchievementManager::checkStats() {
    const GameState::GameStats stats = GameState::getInstance()->stats;
    submitLadder<5>(
        *this, stats.lastMatch.score, {1000, 3000, 5000, 10000, 20000},
        {"grp.xj1000points", "grp.xj3000points", "grp.xj5000points", "grp.xj10000points", "grp.xj20000points"});
    if (stats.lastMatch.swishes >= 10) submit("grp.xj10cleans");
    // Summed in 64 bits: seven counters near the 32-bit limit must not wrap into a negative count.
    const std::int64_t games = std::int64_t{stats.onlineWins} + stats.onlineDraws + stats.onlineLosses +
        stats.offlineGames + stats.machineWins + stats.machineDraws + stats.machineLosses;
    for (const auto& [threshold, id] :
         {std::pair{10, "grp.xj10games"}, std::pair{50, "grp.xj50games"}, std::pair{100, "grp.xj100games"}}) {
        // The thresholds ascend, so the first miss ends the loop: 60 games submits the 10 and 50
        // achievements.
        if (games < threshold) break;
        submit(id);
    }
    submitLadder<7>(*this, stats.onlineWins, {1, 5, 10, 25, 100, 500, 1000},
                    {"grp.xjfirstWinOnline", "grp.xjwin5", "grp.xjwin10", "grp.xjwin25", "grp.xjwin100", "grp.xjwin500",
                     "grp.xjwin1000"});
    if (stats.machineWins >= 1) submit("grp.xjfirstWinVSComputer");
    for (std::size_t i = kFirstChallenge; i < getAchievementIds().size(); ++i) {
        const std::string& id = getAchievementIds()[i];
        if (stats.isChallengeCompleted(getChallengeKey(id))) submit(id);
    }
}

void XJAchievementManager::onBasketScored() {
    ++basketStreak_;
    // Until the three-basket achievement is accepted, every third basket submits it and restarts
    // the streak. The streak only reaches 5 once it is unlocked, and nothing here resets it on a
    // miss.
    if (basketStreak_ == 3 && !isUnlocked(kThreeBaskets)) {
        submit(kThreeBaskets);
        basketStreak_ = 0;
        return;
    }
    // Equality fires once per streak, so baskets beyond five submit nothing more.
    if (basketStreak_ == 5) submit(kFiveBaskets);
}

void XJAchievementManager::onTripleMultiplier() {
    ++tripleMultiplierCount_;
    // Only the twentieth count submits; later counts do not, until resetCounters starts over.
    if (tripleMultiplierCount_ == 20) submit(kTwentyTriples);
}

void XJAchievementManager::resetCounters() {
    basketStreak_ = 0;
    tripleMultiplierCount_ = 0;
}
