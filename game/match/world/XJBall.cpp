/*
 * Builds and runs the thrown ball. init attaches the model's sprite, the field's life time and a
 * meteor trail, and setActive keeps the trail and shadow in step with play. A throw's life is
 * counted in match steps: initCountDown arms it, the controller calls stepLife each update, and
 * when the steps run out onCountDownEnded reports a miss if the ball never scored, resets it and
 * runs the finished callback. playSerial_ rises at each throw's start and in every reset.
 * knockBack and springPush rewrite the Box2D body's velocity, and setTrailColorBySpeed tints the
 * trail.
 */
#include "game/match/world/XJBall.h"

#include <box2d/box2d.h>

#include <cmath>
#include <limits>
#include <new>

#include "engine/core/base/Log.h"
#include "engine/scene/particles/ParticleSystemQuad.h"
#include "engine/scene/sprites/Sprite.h"
#include "game/match/control/XJGameController.h"
#include "game/match/control/XJPlayer.h"
#include "game/match/effects/XJParticleManager.h"
#include "game/match/effects/XJSoundManager.h"
#include "game/match/model/XJBodyModel.h"
#include "game/match/support/XJUtilities.h"
#include "game/match/world/XJGame.h"
#include "game/match/world/XJGameContext.h"

dk::RefPtr<XJBall> XJBall::create() { return dk::RefPtr<XJBall>::adopt(new (std::nothrow) XJBall()); }

XJBall::~XJBall() = default;

bool XJBall::init(XJPlayer* owner, std::shared_ptr<XJBodyModel> model) {
    // Checked before XJBody::init so a missing owner never reaches getContext.
    if (!owner || !model) return false;
    if (!XJBody::init(owner->getContext(), model)) return false;
    owner_ = owner;
    setAnchorPoint(dk::Vec2(0.5f, 0.5f));
    sprite_ = addSprite(bodyModel_->image);
    // Read once here; initCountDown converts it to steps at each throw, so setLifeTime before a
    // throw changes that throw's life.
    lifeTime_ = context_->model.field.ballLifeTime;
    // After the sprite, so the trail can be parented under it and centred on it.
    createMeteorTrail();
    userData_.object = static_cast<XJBody*>(this);
    return true;
}

int XJBall::trailParticleCount(int defined, bool lowEndDevice, bool weirdBalls) {
    if (weirdBalls) return 0;
    // Example: 200 defined particles give 50; 3 give 0 after truncation.
    if (lowEndDevice) return static_cast<int>(static_cast<float>(defined) * 0.25f);
    return defined;
}

void XJBall::createMeteorTrail() {
    // Removing the old trail first lets this run again without leaving two trails under the
    // sprite.
    if (trail_) {
        trail_->removeFromParent(true);
        trail_ = nullptr;
    }
    dk::ParticleSystem* trail = XJParticleManager::getInstance()->createParticleSystem(kTrailFile);
    if (!trail) {
        dk::log("XJBall: the trail \"%s\" did not load; the ball flies without one", kTrailFile);
        return;
    }
    const bool weird = context_ && XJGame::isWeirdBallsKey(context_->model.field.key);
    // The weirdBalls test wins, so that field gets 0 even on a low-end device.
    trail->setTotalParticles(trailParticleCount(trail->getTotalParticles(), XJUtilities::isLowResDevice(), weird));
    // Emission waits for setActive(true) to restart it.
    trail->stopSystem();
    trail_.reset(trail);
    // Falls back to the ball node itself when the image gave no sprite.
    dk::Node* parent = sprite_ ? static_cast<dk::Node*>(sprite_) : static_cast<dk::Node*>(this);
    parent->addChild(trail_, -1);
    const auto& size = parent->getContentSize();
    trail_->setPosition(dk::Vec2(size.width * 0.5f, size.height * 0.5f));
    trail_->setVisible(false);
}

dk::Sprite* XJBall::createShadow() {
    dk::Sprite* shadow = dk::Sprite::createWithSpriteFrameName(kShadowFrame);
    if (!shadow) {
        dk::log("XJBall: sprite frame \"%s\" is not loaded", kShadowFrame);
        // A blank sprite stands in so the caller still gets a node to place.
        shadow = dk::Sprite::create();
        if (!shadow) return nullptr;
    }
    shadow_.reset(shadow);
    shadow_->setVisible(active_ != 0.0f);
    return shadow;
}

void XJBall::setShadowPosition(const dk::Vec2& position) {
    if (shadow_) shadow_->setPosition(position);
}

void XJBall::setActive(bool active) {
    XJBody::setActive(active);
    active_ = active ? 1.0f : 0.0f;
    if (trail_) {
        trail_->setVisible(active);
        if (active) {
            trail_->resetSystem();
        } else {
            trail_->stopSystem();
        }
    }
    if (shadow_) shadow_->setVisible(active);
}

void XJBall::stopCountDown() {
    counting_ = false;
    stepsLeft_ = 0;
}

int XJBall::lifeSteps(float seconds) {
    const float steps = seconds * kLifeStepsPerSecond;
    // The negated test also sends NaN to 0.
    if (!(steps > 0.0f)) return 0;
    // A life longer than any match is as good as endless.
    if (steps >= static_cast<float>(std::numeric_limits<int>::max() / 2)) return std::numeric_limits<int>::max() / 2;
    // Example: 4 s gives 240 steps; 0.51 s gives 30.6, rounded to 31.
    return static_cast<int>(std::lround(steps));
}

void XJBall::reportMiss() {
    if (!scored_ && controller_ && controller_->onBallMissed) controller_->onBallMissed(number_);
}

void XJBall::initCountDown(std::function<void()> onFinished) {
    if (counting_) {
        // Re-launched before its life ended: the earlier throw still ends, once.
        stopCountDown();
        // The earlier callback is moved out first so the new one cannot overwrite it, and it runs
        // only after the flags are cleared.
        auto earlierFinished = std::move(onFinished_);
        onFinished_ = nullptr;
        reportMiss();
        clearPassedSensors();
        scored_ = false;
        clean_ = true;
        netTouched_ = false;
        if (earlierFinished) earlierFinished();
    }
    ++playSerial_;
    onFinished_ = std::move(onFinished);
    counting_ = true;
    // The update of the throw itself is not yet part of its life, as it was not for a delay started
    // in it: at 60 frames a second the ball is retired in the same update as ever.
    stepsLeft_ = lifeSteps(lifeTime_) + 1;
}

void XJBall::stepLife() {
    if (!counting_) return;
    // Example: a 4 s life sets 241 steps; 241 calls count them down and the 242nd ends the throw.
    if (stepsLeft_ > 0) {
        --stepsLeft_;
        return;
    }
    onCountDownEnded();
}

void XJBall::onCountDownEnded() {
    // The callbacks may end the match and let go of this ball.
    const dk::RefPtr<XJBall> keepAlive(this);
    stopCountDown();
    auto finished = std::move(onFinished_);
    onFinished_ = nullptr;
    reportMiss();
    reset();
    // reset runs before the callback, so a throw the callback starts is not cleared by this
    // ending.
    if (finished) finished();
}

void XJBall::reset() {
    // Bumped even when no throw was running.
    ++playSerial_;
    setActive(false);
    stopCountDown();
    onFinished_ = nullptr;
    clearPassedSensors();
    scored_ = false;
    clean_ = true;
    netTouched_ = false;
    if (trail_) {
        trail_->setVisible(false);
        trail_->stopSystem();
    }
}

bool XJBall::isBasket() const {
    // Only the first two entries count: crossing S02 before S01, or any other sensor first, is no
    // basket.
    return passedSensors_.size() >= 2 && passedSensors_[0] == "SBasketS01" && passedSensors_[1] == "SBasketS02";
}

void XJBall::knockBack() {
    if (!body_) return;
    b2Vec2 v(0.0f, 0.0f);
    // Kinematic bodies are stopped but not pushed; only dynamic bodies get the impulse.
    if (body_->GetType() != b2_staticBody) {
        v = body_->GetLinearVelocity();
        body_->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
    }
    if (body_->GetType() == b2_dynamicBody) {
        body_->SetAwake(true);
        // Example: velocity (6, -1) gives impulse (-2, 0.5), the x value -3 clamped.
        const b2Vec2 impulse(XJUtilities::clamp(-0.5f * v.x, -2.0f, 2.0f),
                             XJUtilities::clamp(-0.5f * v.y, -2.0f, 2.0f));
        body_->ApplyLinearImpulseToCenter(impulse, true);
    }
}

void XJBall::springPush(float angle, float magnitude) {
    if (body_) {
        const dk::Vec2 impulse = XJUtilities::polarToVector(magnitude, angle);
        if (body_->GetType() != b2_staticBody) body_->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        if (body_->GetType() == b2_dynamicBody) {
            body_->SetAwake(true);
            body_->ApplyLinearImpulseToCenter(b2Vec2(impulse.x, impulse.y), true);
        }
    }
    // The sound plays even when there is no body.
    if (auto* sound = XJSoundManager::getInstance()) sound->playEffect("spring", false, 0.0f, 1.0f);
}

void XJBall::setTrailColorBySpeed(const dk::Vec2& velocity) {
    const float squared = velocity.x * velocity.x + velocity.y * velocity.y;
    // Example: velocity (3, 4) gives 25, so c = 0.75.
    const int s = static_cast<int>(XJUtilities::clamp(squared, 0.0f, 100.0f));
    const float c = 1.0f - 0.01f * static_cast<float>(s);
    if (trail_) {
        trail_->setStartColor(dk::Color4F(1.0f, c, c, 1.0f));
        trail_->setEndColor(dk::Color4F(1.0f, c, c, 1.0f));
    }
}
