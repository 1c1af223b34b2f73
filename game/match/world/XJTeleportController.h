#pragma once
// Portals: a ball that touches a sending portal leaves play after the physics step and, a moment
// later, comes back out of the receiving portal its sender names, shot along the receiver's angle.
// The contact rules only queue the pair during the step; everything else happens after it.
// Main thread only.
#include <cstddef>
#include <string>
#include <vector>

class b2Body;
class XJBall;
class XJGameController;
class XJObstacle;
class XJSoundManager;

class XJTeleportController {
public:
    static constexpr int kPortalKind = 7;
    static constexpr int kSender = 1;
    static constexpr int kReceiver = 2;
    // Every wait is its own keyed timer: this prefix and a counter.
    static constexpr const char* kTimerKey = "teleportTimeOut";
    static constexpr float kWaitSeconds = 0.15f;
    // The ball comes back at least this far (metres) from the receiver's centre.
    static constexpr float kExitDistance = 0.2f;
    static constexpr double kExitSpeedShare = 0.4;

    XJTeleportController() = default;
    // Cancels the waits still pending, so no timer outlives the balls and portals it points at.
    ~XJTeleportController();
    XJTeleportController(const XJTeleportController&) = delete;
    XJTeleportController& operator=(const XJTeleportController&) = delete;

    // The waits are the match controller's timers: stopping the game ends them with the rest.
    void setController(XJGameController* controller) { controller_ = controller; }
    XJGameController* getController() const { return controller_; }

    // During the physics step: remembers a ball that touched a sending portal (kind 7, role 1).
    // Any other portal is ignored.
    void queueTeleport(XJBall* ball, XJObstacle* portal);
    // After the step: each queued ball whose sender names a receiver leaves play, the entry portal
    // flashes, and after kWaitSeconds the ball comes back at the receiver. Empties the queue.
    void processPendingTeleports();
    // The first portal of the registry with kind 7, role 2 and this key; null when there is none.
    XJObstacle* findReceiver(const std::string& key) const;

    std::size_t getPendingCount() const { return pending_.size(); }
    // Waits started and not yet ended.
    std::size_t getWaitingCount() const { return waits_.size(); }

    // How far from the receiver's centre the ball comes back: kExitDistance, or further when the two
    // bodies would overlap there, so the ball never starts inside the receiver.
    static float exitDistance(const b2Body* receiver, const b2Body* ball);

    // The sound manager that plays "teleport"; the shared one unless set.
    void setSoundManager(XJSoundManager* sounds) { sounds_ = sounds; }

private:
    struct Pending {
        XJBall* ball = nullptr;
        XJObstacle* portal = nullptr;
    };

    void exit(XJBall* ball, XJObstacle* receiver, double exitStrength);
    void endWait(const std::string& key);
    void* timerTarget() { return controller_ ? static_cast<void*>(controller_) : static_cast<void*>(this); }

    XJGameController* controller_ = nullptr;  // owns this controller
    std::vector<Pending> pending_;
    std::vector<std::string> waits_;
    unsigned long long nextWait_ = 0;
    XJSoundManager* sounds_ = nullptr;
};
