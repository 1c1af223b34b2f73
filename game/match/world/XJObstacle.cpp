/*
 * Keeps one obstacle's node and kinematic body in step. init builds the sprite from the model,
 * places the node and picks the motion. A moving obstacle schedules its frame update and loops an
 * eased path after its delay; a still one gets a horizontal drift velocity. Bombs and meteorites
 * load a particle effect and portals a glow. createBody makes the body and calls reset, which puts
 * the body back at the start and activates it. Each frame a moving obstacle pushes its node into
 * the body, while syncFromBody copies the body's angle, and for the others its position, back onto
 * the node.
 */
#include "game/match/world/XJObstacle.h"

#include <box2d/box2d.h>

#include <cmath>
#include <new>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/core/base/Log.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/scene/actions/CallFunc.h"
#include "engine/scene/actions/DelayTime.h"
#include "engine/scene/actions/FadeActions.h"
#include "engine/scene/actions/MoveActions.h"
#include "engine/scene/actions/RepeatForever.h"
#include "engine/scene/actions/Sequence.h"
#include "engine/scene/easing/EaseActions.h"
#include "engine/scene/particles/ParticleSystemQuad.h"
#include "engine/scene/sprites/Sprite.h"
#include "game/match/effects/XJParticleManager.h"
#include "game/match/effects/XJSoundManager.h"
#include "game/match/support/VisibleRect.h"
#include "game/match/support/XJUtilities.h"
#include "game/match/world/XJBody.h"
#include "game/match/world/XJCollisionFilter.h"
#include "game/match/world/XJGameContext.h"

namespace {

// The rate of the ease in-out on each leg of a moving obstacle's path.
constexpr float kEaseRate = 2.0f;

dk::Sprite* spriteOfFrame(const std::string& frameName) {
    dk::Sprite* sprite = dk::Sprite::createWithSpriteFrameName(frameName);
    if (sprite) return sprite;
    // An obstacle keeps its structure without its picture: its body and motion still work.
    dk::log("XJObstacle: sprite frame \"%s\" is not loaded", frameName.c_str());
    return dk::Sprite::create();
}

dk::Vec2 centreOf(const dk::Node* node) {
    const dk::Size& s = node->getContentSize();
    return dk::Vec2(s.width * 0.5f, s.height * 0.5f);
}

}  // namespace

// Gives null when allocation fails; init is left to the caller.
dk::RefPtr<XJObstacle> XJObstacle::create() { return dk::RefPtr<XJObstacle>::adopt(new (std::nothrow) XJObstacle()); }

// createBody hands this record's address to Box2D, and the record points back at this obstacle.
XJObstacle::XJObstacle() {
    userData_.kind = XJBodyUserData::kindObstacle;
    userData_.object = this;
}

// Unschedules only an update this obstacle scheduled itself, and only while a scheduler is
// reachable.
XJObstacle::~XJObstacle() {
    if (updateScheduled_ && getScheduler()) getScheduler()->unscheduleUpdate(this);
}

bool XJObstacle::init(std::shared_ptr<XJGameContext> context, const XJObstacleModel& model) {
    if (!dk::Node::init() || !context) return false;
    context_ = std::move(context);
    model_ = model;
    // ptm is truncated to an int here for createBody and reset, while update and the drift use the
    // context's float.
    ptm_ = static_cast<int>(context_->model.ptm);

    setAnchorPoint(dk::Vec2(0.5f, 0.5f));
    mainSprite_ = spriteOfFrame(model_.image);
    if (!mainSprite_) return false;
    mainSprite_->setAnchorPoint(dk::Vec2(0.5f, 0.5f));
    sprites_.push_back(mainSprite_);
    addChild(mainSprite_);

    // The node stands at the model's world point minus the visible origin.
    setPosition(startInNode());
    setScale(model_.scale);
    visibleSize_ = VisibleRect::getRect().size;

    if (model_.isMoving) {
        // The flag lets releaseBody and the destructor unschedule only what was scheduled here.
        if (getScheduler()) {
            getScheduler()->scheduleUpdate(this, 0, false);
            updateScheduled_ = true;
        }
        initMotion();
    } else if (model_.duration != 0.0f) {
        // One visible width per `dur` seconds; a negative duration drifts to the left.
        driftVelocity_ = dk::Vec2(visibleSize_.width / context_->model.ptm / model_.duration, 0.0f);
    }

    // The explosion sits on this node beside the sprite, so it stays visible after a hit hides the
    // sprite. The meteor trail sits under the main sprite and follows it.
    if (model_.kind == kindBomb) loadEffect(kExplosion, nullptr);
    if (model_.kind == kindMeteorite) {
        loadEffect(kMeteorTrail, mainSprite_);
        if (particles_) {
            const dk::Size& s = mainSprite_->getContentSize();
            // Trail particles start as large as the mean of the sprite's sides; low-res devices
            // keep 5 particles.
            particles_->setStartSize((s.width + s.height) * 0.5f);
            if (XJUtilities::isLowResDevice()) particles_->setTotalParticles(5);
            particles_->setVisible(true);
            particles_->resetSystem();
        }
    }
    if (model_.kind == kindPortal) {
        // The glow is anchored at its bottom centre on the sprite's centre, behind it, and stays
        // hidden until showGlowAnimation.
        glowSprite_ = spriteOfFrame(kGlowFrame);
        if (glowSprite_) {
            glowSprite_->setAnchorPoint(dk::Vec2(0.5f, 0.0f));
            glowSprite_->setPosition(centreOf(mainSprite_));
            glowSprite_->setVisible(false);
            glowSprite_->setOpacity(0);
            mainSprite_->addChild(glowSprite_, -1);
        }
    }
    return true;
}

dk::Vec2 XJObstacle::startInNode() const { return XJUtilities::subtractVisibleOrigin(dk::Vec2(model_.x, model_.y)); }

// When loading fails, particles_ is left as it was and the failure is only logged.
void XJObstacle::loadEffect(const std::string& file, dk::Sprite* parent) {
    dk::ParticleSystem* system = XJParticleManager::getInstance()->createParticleSystem("particles/" + file);
    if (!system) {
        dk::log("XJObstacle: particle system \"%s\" did not load", file.c_str());
        return;
    }
    system->stopSystem();
    particles_.reset(system);
    if (parent) {
        system->setPosition(centreOf(parent));
        parent->addChild(system, -1);
    } else {
        system->setPosition(mainSprite_->getPosition());
        addChild(system);
    }
    system->setVisible(false);
}

// After the model's delay, the node moves to the end point and back, each leg taking `duration`
// seconds, forever. Both actions run on this node, so stopAllActions in releaseBody also cancels a
// loop that has not started yet.
void XJObstacle::initMotion() {
    const dk::Vec2 end(model_.finalX, model_.finalY);
    const dk::Vec2 start = startInNode();
    const float leg = model_.duration;
    auto* startLoop = dk::CallFunc::create([this, end, start, leg] {
        auto* there = dk::EaseInOut::create(dk::MoveTo::create(leg, end), kEaseRate);
        auto* back = dk::EaseInOut::create(dk::MoveTo::create(leg, start), kEaseRate);
        runAction(dk::RepeatForever::create(dk::Sequence::create(there, back, nullptr)));
    });
    runAction(dk::Sequence::create(dk::DelayTime::create(model_.delay), startLoop, nullptr));
}

b2Body* XJObstacle::createBody(b2World* world) {
    // Without a world or a positive ptm, or without a shape, nothing is created and shape_ and
    // body_ keep their old values.
    if (!world || ptm_ <= 0) return nullptr;
    std::unique_ptr<b2Shape> shape = XJUtilities::createShape(model_.shape, static_cast<float>(ptm_), 1.0f);
    if (!shape) {
        dk::log("XJObstacle: \"%s\" has no usable shape", model_.key.c_str());
        return nullptr;
    }
    shape_ = std::move(shape);

    const float ptm = static_cast<float>(ptm_);
    // Box2D's defaults give the rest: sleeping allowed, awake, enabled, free to turn, gravity 1.
    b2BodyDef def;
    def.type = b2_kinematicBody;
    // The body starts at the model point in metres, with no visible-origin shift.
    def.position.Set(model_.x / ptm, model_.y / ptm);
    def.angle = model_.rotation;
    def.userData.pointer = userData_.pointer();
    body_ = world->CreateBody(&def);

    // Density 0, not a sensor, group 0 by default.
    b2FixtureDef fixture;
    fixture.shape = shape_.get();
    fixture.userData.pointer = userData_.pointer();
    fixture.friction = model_.friction;
    fixture.restitution = model_.restitution;
    fixture.filter.categoryBits = XJCollisionFilter::obstacle().category;
    fixture.filter.maskBits = XJCollisionFilter::obstacle().mask;
    fixture_ = body_->CreateFixture(&fixture);

    // reset runs after body_ is set, so it places the new body. A meteorite is left disabled and
    // hidden until it is activated.
    reset();
    return body_;
}

void XJObstacle::releaseBody() {
    stopAllActions();
    if (updateScheduled_ && getScheduler()) getScheduler()->unscheduleUpdate(this);
    updateScheduled_ = false;
    body_ = nullptr;
    fixture_ = nullptr;
}

void XJObstacle::reset() {
    if (model_.kind == kindMeteorite) {
        setBodyActive(false);
        setVisible(false);
    }
    // Box2D does not allow SetTransform while the world is locked, so inside a step the body stays
    // where it is.
    if (body_ && !body_->GetWorld()->IsLocked()) {
        const float ptm = static_cast<float>(ptm_);
        body_->SetTransform(b2Vec2(model_.x / ptm, model_.y / ptm), model_.rotation);
        body_->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        body_->SetAngularVelocity(0.0f);
    }
    // A moving obstacle's delay is already in initMotion. The others wait the model delay on every
    // reset, including after drifting off screen.
    if (model_.isMoving) {
        activate();
    } else {
        runAction(dk::Sequence::create(dk::DelayTime::create(model_.delay),
                                       dk::CallFunc::create([this] { activate(); }), nullptr));
    }
}

// The node is shown even without a body. Spin applies to every kind, drift only to still
// obstacles.
void XJObstacle::activate() {
    setBodyActive(true);
    setVisible(true);
    if (!body_) return;
    // Box2D wakes the body for any non-zero velocity.
    body_->SetAngularVelocity(model_.angularVelocity);
    if (!model_.isMoving) body_->SetLinearVelocity(b2Vec2(driftVelocity_.x, driftVelocity_.y));
}

void XJObstacle::setBodyActive(bool active) {
    // Obstacles change only between physics steps.
    if (body_ && !XJBody::setBodyEnabled(body_, active)) {
        dk::log("XJObstacle: setBodyActive(%d) inside the physics step ignored", active ? 1 : 0);
    }
}

void XJObstacle::syncFromBody(b2Body* body, float ptm) {
    if (!body) return;
    // Box2D angles are counter-clockwise radians and node rotation is clockwise degrees, so an
    // angle of pi/2 gives -90.
    const float degrees = body->GetAngle() * -180.0f / b2_pi;
    for (dk::Sprite* sprite : sprites_) sprite->setRotation(degrees);
    // A moving obstacle's node drives its body, so the position is not copied back.
    if (model_.isMoving) return;
    const b2Vec2& p = body->GetPosition();
    setPosition(XJUtilities::subtractVisibleOrigin(dk::Vec2(p.x * ptm, p.y * ptm)));
    // Gone past the right edge of the screen: start again after the delay.
    if (getPosition().x - mainSprite_->getContentSize().width * 0.5f > visibleSize_.width) reset();
}

void XJObstacle::update(float) {
    // The body keeps its own angle and takes only the node's position.
    if (!body_ || !context_ || body_->GetWorld()->IsLocked()) return;
    const float ptm = context_->model.ptm;
    // The node's position has no visible origin, so the origin is added back before converting to
    // metres.
    const dk::Vec2 p = XJUtilities::addVisibleOrigin(getPosition());
    body_->SetTransform(b2Vec2(p.x / ptm, p.y / ptm), body_->GetAngle());
}

void XJObstacle::processHit() {
    // Two touches in one step queue a bomb twice; it goes off once.
    if (!hit_ || exploded_) return;
    // Every hit obstacle loses its body and its sprite; only a bomb goes on to explode.
    setBodyActive(false);
    mainSprite_->setVisible(false);
    if (model_.kind != kindBomb) return;
    // exploded_ is set before the effects, so a later call returns at the guard.
    exploded_ = true;
    if (particles_) {
        particles_->setVisible(true);
        particles_->resetSystem();
    }
    dk::Director::getInstance()->getEventDispatcher()->dispatchCustom(kShakeEvent);
    XJSoundManager* sound = sound_ ? sound_ : XJSoundManager::getInstance();
    sound->playEffect(kBombSound, false, 0.0f, 1.0f);
}

// Each call restarts the glow at opacity 0. After the delay it fades in over 0.25 s, dips to 125,
// rises again over 0.15 s and fades out over 0.3 s, so it lasts about 0.71 s plus the delay. It
// then hides itself through a lambda that captures only the glow sprite.
void XJObstacle::showGlowAnimation(float delay) {
    if (!glowSprite_) return;
    dk::Sprite* glow = glowSprite_;
    glow->setOpacity(0);
    glow->setVisible(true);
    glow->runAction(dk::Sequence::create(dk::DelayTime::create(delay), dk::FadeTo::create(0.25f, 255),
                                         dk::FadeTo::create(0.01f, 125), dk::FadeTo::create(0.15f, 255),
                                         dk::FadeTo::create(0.3f, 0), dk::CallFunc::create([glow] {
                                             glow->setVisible(false);
                                             glow->setOpacity(0);
                                         }),
                                         nullptr));
}
