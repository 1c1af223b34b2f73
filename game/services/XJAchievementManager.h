#pragma once
// Decides when the player has earned one of the game's achievements, reports it once through the
// platform facade, and remembers the unlocked ones in the key-value store ("cached_ach") so they
// are not reported again. Most follow from the statistics after every save; three from events of
// a local match (basket streaks and x3 multipliers). Main thread only.
#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

class XJAchievementManager {
public:
    // Every achievement of the game service, in the game's order.
    static const std::array<std::string, 36>& getAchievementIds();

    static constexpr const char* kStoreKey = "cached_ach";
    static constexpr const char* kThreeBaskets = "grp.xj3baskets";
    static constexpr const char* kFiveBaskets = "grp.xj5baskets";
    static constexpr const char* kTwentyTriples = "grp.xj20yihaa";

    // Counters at 0, then the stored list.
    XJAchievementManager();

    void load();
    // Writes the unlocked ids, in byte order, and flushes the store.
    void save();

    bool isUnlocked(const std::string& id) const;
    // Reports the id unless it is unlocked; a confirmed report unlocks and saves it.
    void submit(const std::string& id);
    // Ids the game service says are unlocked; kept in memory until the next confirmed report saves.
    void addUnlocked(const std::vector<std::string>& ids);
    // The challenge key behind a challenge achievement, or the id itself for any other id.
    static std::string getChallengeKey(const std::string& id);

    // Reports everything the current statistics have earned.
    void checkStats();
    // A basket of the local player in a local match; a missed ball resets the streak.
    void onBasketScored();
    void resetBasketStreak() { basketStreak_ = 0; }
    // An x3 multiplier of the match.
    void onTripleMultiplier();
    // Both counters back to 0 when a match is left.
    void resetCounters();

    std::int32_t getBasketStreak() const { return basketStreak_; }
    std::int32_t getTripleMultiplierCount() const { return tripleMultiplierCount_; }
    const std::set<std::string>& getUnlockedIds() const { return unlockedIds_; }

private:
    std::int32_t basketStreak_ = 0;
    std::int32_t tripleMultiplierCount_ = 0;
    std::set<std::string> unlockedIds_;
    // Lets a report answered after this manager is gone find nothing to change.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
