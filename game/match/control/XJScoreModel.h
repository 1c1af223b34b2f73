#pragma once
// A player's score counters and the streak multiplier. The counters live in the owner's player
// model, so they travel with it in online messages and end up in the results.
#include <cstdint>
#include <functional>

class XJPlayer;

class XJScoreModel {
public:
    static constexpr const char* kMultiplierEvent = "GAMEPLAY_MULTIPLIER";
    // Sent with the owning player as user data whenever the score changes, for whoever watches the
    // match from outside (the executable's check log).
    static constexpr const char* kScoreEvent = "GAMEPLAY_SCORE_CHANGED";
    // Longest gap between two baskets of one streak, in milliseconds of the wall clock.
    static constexpr std::uint64_t kStreakGapMs = 5000;

    // Wall-clock milliseconds. The streak runs on the wall clock, not the frame clock, so time spent
    // paused or in the background counts towards the gap.
    using Clock = std::function<std::uint64_t()>;

    explicit XJScoreModel(XJPlayer* owner);

    // One basket of `points`: the score grows by points times the multiplier in force before this
    // basket, the streak goes on or ends (see the .cpp), and a raised multiplier of the local player
    // is announced with "GAMEPLAY_MULTIPLIER".
    void addBasket(int points);

    int getScore() const;
    void setScore(int score);
    int getInShots() const;
    void setInShots(int n);
    int getTotalShots() const;
    void setTotalShots(int n);
    void addTotalShots(int n);
    int getSwishes() const;
    void setSwishes(int n);
    void addSwishes(int n);
    // In shots per total shots in whole percent, truncated; 0 without throws, never above 100.
    int getAccuracy() const;

    int getMultiplier() const { return multiplier_; }
    int getStreak() const { return streak_; }
    std::uint64_t getLastBasketTime() const { return lastBasketTime_; }

    // Replaces the wall clock (tests drive the streak with chosen times); empty restores it.
    void setClock(Clock clock);
    static std::uint64_t systemMillis();

private:
    XJPlayer* owner_;  // not retained
    std::uint64_t lastBasketTime_ = 0;  // 0: no streak running
    int multiplier_ = 1;
    int streak_ = 0;
    Clock clock_;
};
