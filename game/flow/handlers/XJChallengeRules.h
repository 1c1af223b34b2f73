#pragma once
// The book-keeping of one challenge: attempts left, baskets counted and balls in flight, fed by the
// match controller's ball callbacks; it blocks throwing when the attempts run out, sends the second
// ball of a two-ball attempt from the next throwing area, and decides once whether the challenge is
// met (a basket or score target reached) or has failed (the last ball lost with no attempt left).
// Main thread only.
#include <functional>

struct XJFieldModel;
class XJGameController;
class XJSoundManager;

class XJChallengeRules {
public:
    static constexpr const char* kCleanBasketSound = "swish";

    // Limits from the challenge's field record ("minCanastas", "maxAttempts", "numBallsAttempt",
    // "minScore"); the counters and the verdict are left as they are.
    void readLimits(const XJFieldModel& field);
    // Every member back to its starting value: no target, no attempt limit, one-ball attempts.
    void reset();

    // The match the callbacks come from; not owned. Null: the callbacks only count.
    void setController(XJGameController* controller) { controller_ = controller; }
    // Where "swish" plays; the shared sound manager unless a test gives another.
    void setSoundManager(XJSoundManager* sounds) { sounds_ = sounds; }

    // Run once, right after the verdict is set.
    std::function<void()> onMet;
    std::function<void()> onFailed;

    void onBallThrown(int ballNumber);
    void onBallScored(int ballNumber, bool clean);
    void onBallMissed(int ballNumber);
    // A level challenge's scoreboard shows the attempts left (-1: unlimited) instead of points.
    void updateAttemptsDisplay();

    int getTargetBaskets() const { return targetBaskets_; }
    int getBasketsCounted() const { return basketsCounted_; }
    int getAttemptsLeft() const { return attemptsLeft_; }
    int getBallsPerAttempt() const { return ballsPerAttempt_; }
    int getTargetScore() const { return targetScore_; }
    bool isMet() const { return met_; }
    bool isFailed() const { return failed_; }
    bool isSecondBallPending() const { return secondBallPending_; }
    int getBallsInFlight() const { return ballsInFlight_; }

private:
    void checkTargets();
    // Ball 1 of a two-ball attempt was thrown: the pair is over, the next ball waits in area 0.
    void endAttemptPair();
    // The field's throwing areas, counted; 0 without a match.
    int spawnAreaCount() const;
    bool isLevel() const;

    int targetBaskets_ = -1;
    int basketsCounted_ = 0;
    int attemptsLeft_ = -1;
    int ballsPerAttempt_ = 1;
    int targetScore_ = -1;
    bool met_ = false;
    bool failed_ = false;
    bool secondBallPending_ = false;
    int ballsInFlight_ = 0;
    XJGameController* controller_ = nullptr;  // not owned
    XJSoundManager* sounds_ = nullptr;  // not owned; null: the shared manager
};
