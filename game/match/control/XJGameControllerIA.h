#pragma once
// The computer opponent: at intervals set by its difficulty it picks a release point in the
// field's throwing area, tries twenty apex points above the basket on a plain parabola and throws
// the one that passes closest to the basket, through its player like every other throw.
#include <string>

#include "engine/core/math/Vec2.h"
#include "game/match/model/XJPlayerAction.h"

class XJGameController;
class XJPlayer;

class XJGameControllerIA {
public:
    static constexpr int kCandidates = 20;
    // Seconds between throws by difficulty 0 (slowest) to 4.
    static constexpr float kIntervals[5] = {3.0f, 2.5f, 1.8f, 1.3f, 0.6f};

    // One throw: the release point in layout points and the launch velocity in metres per second.
    struct Candidate {
        dk::Vec2 release;
        dk::Vec2 velocity;
        std::string tag;
    };

    // The choice among the candidates, fed every simulated sample: a candidate takes over when it
    // comes within 1.5 m and below the best distance so far, which is kept as a whole number of
    // metres, so once one came within 1 m no later one replaces it.
    struct BestThrow {
        int index = -1;
        int distance = 10000;
        void offer(int candidate, float d) {
            if (d < 1.5f && d < static_cast<float>(distance)) {
                index = candidate;
                distance = static_cast<int>(d);
            }
        }
    };

    XJGameControllerIA() = default;
    virtual ~XJGameControllerIA() = default;
    XJGameControllerIA(const XJGameControllerIA&) = delete;
    XJGameControllerIA& operator=(const XJGameControllerIA&) = delete;

    // Neither pointer is retained. A difficulty outside 0..4 is taken as the nearest end.
    void init(XJGameController* controller, XJPlayer* player, int difficulty);
    void start();
    void stop();
    // Once per frame after the physics step: at most one throw, however long the frame was.
    void update(float dt);

    // The interval, or with probability one half the interval plus 0.1 to min(interval, 2) s.
    float nextDelay() const;
    // The best of the twenty candidates from a random release point; the fixed throw from
    // (590, 314) when none passes within 1.5 m of the basket.
    Candidate findThrow() const;
    // findThrow, aimed against half the storm's defined force, handed to performThrow.
    void throwBall();
    virtual void performThrow(const XJPlayerAction& action);

    int getDifficulty() const { return difficulty_; }
    bool isEnabled() const { return enabled_; }
    float getInterval() const { return interval_; }
    float getCountdown() const { return countdown_; }

private:
    XJGameController* controller_ = nullptr;  // not retained
    XJPlayer* player_ = nullptr;  // not retained
    int difficulty_ = 0;
    bool enabled_ = true;
    float interval_ = 2.0f;
    // Constructed long, so an opponent ticked before its start waits ten seconds.
    float countdown_ = 10.0f;
};
