#pragma once
// The ball a player throws: a body with a sprite, a meteor trail, a shadow, the sensors it has
// crossed since the throw, its scoring flags and points, and a life countdown that retires it a
// fixed number of match steps after the throw.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/base/RefPtr.h"
#include "engine/core/math/Vec2.h"
#include "engine/scene/particles/ParticleSystem.h"
#include "engine/scene/sprites/Sprite.h"
#include "game/match/world/XJBody.h"

class XJGameController;
class XJPlayer;

class XJBall : public XJBody {
public:
    static constexpr const char* kTrailFile = "particles/d_meteor.plist";
    static constexpr const char* kShadowFrame = "shadow.png";

    // A new ball holding its maker's reference (not autoreleased): players own their balls this way.
    static dk::RefPtr<XJBall> create();
    ~XJBall() override;

    using XJBody::init;
    // XJBody::init with the owner's context; the sprite of the model's image; the field's ball
    // life time; the meteor trail. False without an owner (or when the body's init fails).
    bool init(XJPlayer* owner, std::shared_ptr<XJBodyModel> model);

    // "particles/d_meteor.plist" from the particle manager's factory, a quarter of its particles on a
    // low-end device, none on the "weirdBalls" field; stopped, hidden, under the ball sprite at z -1,
    // at the sprite's centre.
    void createMeteorTrail();
    // The trail's particle count for a definition of `defined` particles.
    static int trailParticleCount(int defined, bool lowEndDevice, bool weirdBalls);

    // The "shadow.png" sprite, kept for the frame update; the caller adds it to the ball's layer.
    dk::Sprite* createShadow();
    void setShadowPosition(const dk::Vec2& position);

    // As the body; also the active value, the trail (shown and restarted, or hidden and stopped)
    // and the shadow's visibility.
    void setActive(bool active) override;

    // A throw's life is counted in match steps, like its flight (one physics step an update, however
    // long the frame took): a life time of one second is the 60 steps of a second at the 60 frames a
    // second a match is made for. On a slow machine the ball then still flies all the way it flies
    // at full speed before it is retired, instead of vanishing in mid-air.
    static constexpr float kLifeStepsPerSecond = 60.0f;
    // The steps of a life of `seconds`, to the nearest; none when it is not positive.
    static int lifeSteps(float seconds);

    // Starts the life countdown of a throw: after the update it is thrown in, the ball lives
    // lifeSteps(life time) steps, then onBallMissed (unless it scored), reset, then `onFinished`.
    // A countdown still running from the previous throw first ends that throw: its miss and
    // finished calls run once, and the throw's sensors and flags start afresh, so the owner's count
    // of balls in flight stays right.
    void initCountDown(std::function<void()> onFinished);
    // The controller's, once an update before its physics step: the step about to run is the
    // throw's next, or, once the throw has had all the steps of its life, the throw ends here.
    void stepLife();
    bool isCountingDown() const { return counting_; }
    // The steps the running throw has still to fly; 0 without one.
    int getLifeStepsLeft() const { return counting_ ? stepsLeft_ : 0; }
    // Changes whenever a throw of this ball begins or ends (reset included): whoever holds on to
    // the ball across frames compares it to tell whether the ball is still in the same spell of play.
    unsigned getPlaySerial() const { return playSerial_; }

    // Inactive, no countdown, no passed sensors, not scored, clean, net untouched, trail hidden
    // and stopped.
    void reset();

    void addPassedSensor(const std::string& name) { passedSensors_.push_back(name); }
    void clearPassedSensors() { passedSensors_.clear(); }
    int getPassedSensorCount() const { return static_cast<int>(passedSensors_.size()); }
    const std::vector<std::string>& getPassedSensors() const { return passedSensors_; }
    // The passed sensors begin with "SBasketS01", "SBasketS02".
    bool isBasket() const;

    XJPlayer* getPlayer() const { return owner_; }
    void setController(XJGameController* controller) { controller_ = controller; }
    XJGameController* getController() const { return controller_; }

    // Throws the ball back: velocity to zero, then the impulse -v / 2 clamped to [-2, 2] per axis.
    void knockBack();
    // Velocity to zero, then the impulse polarToVector(magnitude, angle); plays "spring".
    void springPush(float angle, float magnitude);
    // Speed squared s clamped to [0, 100] and truncated; start and end colour (1, c, c, 1) with
    // c = 1 - s / 100: red from 10 m/s on, white at rest.
    void setTrailColorBySpeed(const dk::Vec2& velocity);

    bool isScored() const { return scored_; }
    void setScored(bool scored) { scored_ = scored; }
    bool isClean() const { return clean_; }
    void setClean(bool clean) { clean_ = clean; }
    bool isNetTouched() const { return netTouched_; }
    void setNetTouched(bool touched) { netTouched_ = touched; }
    int getPoints() const { return points_; }
    void setPoints(int points) { points_ = points; }
    // The replay of an online peer's throw: where that throw stands among the peer's throws that
    // counted here (from 0); -1 for any other throw.
    int getRemoteThrow() const { return remoteThrow_; }
    void setRemoteThrow(int index) { remoteThrow_ = index; }
    float getLifeTime() const { return lifeTime_; }
    void setLifeTime(float seconds) { lifeTime_ = seconds; }
    // 1 while the ball is in play, else 0.
    float getActive() const { return active_; }

    dk::Sprite* getSprite() const { return sprite_; }
    dk::Sprite* getShadow() const { return shadow_.get(); }
    dk::ParticleSystem* getTrail() const { return trail_.get(); }

protected:
    XJBall() = default;

private:
    void stopCountDown();
    void onCountDownEnded();
    // What ends a throw besides the retirement: the miss report when it never scored.
    void reportMiss();

    dk::Sprite* sprite_ = nullptr;
    dk::RefPtr<dk::Sprite> shadow_;
    bool counting_ = false;  // a throw's life is running
    int stepsLeft_ = 0;
    std::vector<std::string> passedSensors_;
    bool scored_ = false;
    bool clean_ = true;
    bool netTouched_ = false;
    int points_ = 50;
    int remoteThrow_ = -1;
    XJPlayer* owner_ = nullptr;  // not retained
    dk::RefPtr<dk::ParticleSystem> trail_;
    XJGameController* controller_ = nullptr;  // not retained
    float lifeTime_ = 4.0f;
    float active_ = 0.0f;
    unsigned playSerial_ = 0;
    std::function<void()> onFinished_;
};
