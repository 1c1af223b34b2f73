// The match's contact rules: what a ball touching sensors, edges, static bodies, the net, force
// areas and obstacles does to the throw and the score. Box2D calls these inside b2World::Step, while
// the world is locked: they change only velocities, flags and lists, and queue everything else
// (clock bonus, events, bomb removals, teleports) for the frame to carry out after the step.
#include <box2d/box2d.h>

#include <string>

#include "engine/core/Director.h"
#include "engine/core/events/EventDispatcher.h"
#include "game/match/control/XJGameController.h"
#include "game/match/control/XJPlayer.h"
#include "game/match/control/XJScoreModel.h"
#include "game/match/effects/XJSoundManager.h"
#include "game/match/model/XJPlayerModel.h"
#include "game/match/support/XJUtilities.h"
#include "game/match/world/XJBall.h"
#include "game/match/world/XJBody.h"
#include "game/match/world/XJBodyUserData.h"
#include "game/match/world/XJGame.h"
#include "game/match/world/XJGameContext.h"
#include "game/match/world/XJObstacle.h"
#include "game/match/world/XJTeleportController.h"
#include "game/match/world/XJWorldEdge.h"
#include "game/match/world/XJWorldForce.h"
#include "game/match/world/XJWorldSensor.h"
#include "game/match/world/XJWorldStaticBody.h"

namespace {

constexpr const char* kBallName = "ball";
constexpr const char* kSensorIn = "SBasketS01";
constexpr const char* kSensorOut = "SBasketS02";
constexpr const char* kSensorForbidden = "SForbidden";
constexpr const char* kEdgeGround = "EGround";
constexpr const char* kEdgeBackboard = "EBackboard";
constexpr const char* kEdgeRim = "EBasketHoop";
constexpr const char* kBodyGround = "SBGround";
constexpr const char* kBodyRim = "SBBasketHoop";
constexpr const char* kSpringEffect = "spring";
constexpr const char* kNetEffect = "net";

// The ball behind a body record, or null when the body is not a ball.
XJBall* ballOf(const XJBodyUserData* data) {
    if (!data || data->kind != XJBodyUserData::kindBody || !data->object) return nullptr;
    return dynamic_cast<XJBall*>(static_cast<XJBody*>(data->object));
}

bool isPlayBall(const XJBall* ball) { return ball && ball->getName() == kBallName; }

void playEffect(XJSoundManager* sounds, const char* name) {
    if (sounds) sounds->playEffect(name, false, 0.0f, 1.0f);
}

void playBounce(XJSoundManager* sounds, XJSoundManager::BounceKind kind, float speed) {
    if (sounds) sounds->playBounceSound(kind, speed);
}

// A rim of the clean-shot challenge: the ball flies back, the spring sounds, and the screen shakes
// once the step is over.
void knockBackOffRim(XJGameController& controller, XJBall* ball, XJSoundManager* sounds) {
    ball->knockBack();
    playEffect(sounds, kSpringEffect);
    controller.queueGameEvent(XJGameController::eventShake);
}

}  // namespace

XJSoundManager* XJGameController::contactSounds() const {
    return contactSounds_ ? contactSounds_ : XJSoundManager::getInstance();
}

void XJGameController::BeginContact(b2Contact* contact) {
    XJBodyUserData* bodyData = nullptr;
    XJBodyUserData* other = nullptr;
    b2Fixture* bodyFixture = nullptr;
    if (!XJBodyUserData::bodyContact(contact, &bodyData, &other, &bodyFixture)) return;
    if (!other->object) return;

    if (other->kind == XJBodyUserData::kindForce) {
        static_cast<XJWorldForce*>(other->object)->addBody(bodyFixture->GetBody());
        return;
    }
    XJBall* ball = ballOf(bodyData);
    if (!ball) return;
    switch (other->kind) {
        case XJBodyUserData::kindSensor:
            handleSensorContact(ball, static_cast<XJWorldSensor*>(other->object));
            break;
        case XJBodyUserData::kindEdge:
            handleEdgeContact(ball, static_cast<XJWorldEdge*>(other->object), getContactSpeed(contact));
            break;
        case XJBodyUserData::kindStaticBody:
            handleStaticBodyContact(ball, static_cast<XJWorldStaticBody*>(other->object), getContactSpeed(contact));
            break;
        case XJBodyUserData::kindNet:
            handleNetContact(ball);
            break;
        case XJBodyUserData::kindObstacle:
            handleObstacleContact(ball, static_cast<XJObstacle*>(other->object), getContactSpeed(contact));
            break;
        default:
            // Two balls, or anything without a rule: only the physical collision.
            break;
    }
}

void XJGameController::EndContact(b2Contact* contact) {
    XJBodyUserData* bodyData = nullptr;
    XJBodyUserData* other = nullptr;
    b2Fixture* bodyFixture = nullptr;
    if (!XJBodyUserData::bodyContact(contact, &bodyData, &other, &bodyFixture)) return;
    if (other->kind == XJBodyUserData::kindForce && other->object) {
        static_cast<XJWorldForce*>(other->object)->removeBody(bodyFixture->GetBody());
    }
}

float XJGameController::getContactSpeed(b2Contact* contact) {
    if (!contact) return 0.0f;
    b2Fixture* fixtureA = contact->GetFixtureA();
    b2Fixture* fixtureB = contact->GetFixtureB();
    // A manifold without points leaves the world manifold unset: no approach, no sound.
    if (contact->GetManifold()->pointCount == 0) return 0.0f;
    b2WorldManifold manifold;
    contact->GetWorldManifold(&manifold);
    const b2Vec2 point = manifold.points[0];
    const b2Vec2 velocityA = fixtureA->GetBody()->GetLinearVelocityFromWorldPoint(point);
    const b2Vec2 velocityB = fixtureB->GetBody()->GetLinearVelocityFromWorldPoint(point);
    return b2Dot(velocityB - velocityA, manifold.normal);
}

void XJGameController::handleSensorContact(XJBall* ball, XJWorldSensor* sensor) {
    if (!isPlayBall(ball) || !sensor) return;
    const std::string& name = sensor->getName();
    if (name == kSensorIn || name == kSensorOut) {
        ball->addPassedSensor(name);
    } else if (name == kSensorForbidden) {
        // Only a throw that comes up from under the basket is spoiled by it.
        if (ball->getPassedSensorCount() == 0 && !ball->isScored()) ball->addPassedSensor(name);
    }
    if (!ball->isBasket()) return;

    XJPlayer* player = ball->getPlayer();
    if (!player || !game_) return;
    const XJMatchMode mode = getMode();
    const bool clean = ball->isClean() && player->getModel() && player->getModel()->kind == XJPlayerKind::local;
    if (clean) {
        if (mode == XJMatchMode::local || mode == XJMatchMode::tutorial) queueGameEvent(eventClockBonus);
        if (auto score = player->getScoreModel()) score->addSwishes(1);
        queueGameEvent(eventCleanShot);
    }
    const bool cleanShotChallenge = game_->isCleanShot();
    // A clean-shot challenge counts only clean baskets; the ball keeps its sensors.
    if (cleanShotChallenge && !clean) return;

    ball->setScored(true);
    if (!cleanShotChallenge && !game_->isLevel()) {
        if (ball->getRemoteThrow() >= 0) {
            addRemoteBasket(*player, ball->getRemoteThrow(), ball->getPoints());
        } else if (auto score = player->getScoreModel()) {
            score->addBasket(ball->getPoints());
        }
    }
    ball->clearPassedSensors();
    if (onBallScored) onBallScored(ball->getNumber(), clean);
    updateHudScores();
    if (liveRanking_) queueGameEvent(eventRanking, ball);
}

void XJGameController::handleEdgeContact(XJBall* ball, XJWorldEdge* edge, float speed) {
    if (!isPlayBall(ball) || !edge) return;
    const std::string& key = edge->getKey();
    XJSoundManager* sounds = contactSounds();
    if (key == kEdgeGround) {
        playBounce(sounds, XJSoundManager::bounceGround, speed);
    } else if (key == kEdgeBackboard) {
        playBounce(sounds, XJSoundManager::bounceBackboard, speed);
        ball->setClean(false);
    } else if (key == kEdgeRim) {
        playBounce(sounds, XJSoundManager::bounceHoop, speed);
        ball->setClean(false);
        if (game_ && game_->isCleanShot()) knockBackOffRim(*this, ball, sounds);
    }
}

void XJGameController::handleStaticBodyContact(XJBall* ball, XJWorldStaticBody* staticBody, float speed) {
    if (!isPlayBall(ball) || !staticBody) return;
    const std::string& key = staticBody->getKey();
    XJSoundManager* sounds = contactSounds();
    if (key == kBodyGround) {
        playBounce(sounds, XJSoundManager::bounceGround, speed);
    } else if (key == kBodyRim) {
        ball->setClean(false);
        if (game_ && game_->isCleanShot()) {
            // The front rim of a clean-shot challenge throws the ball back without the rim's sound.
            knockBackOffRim(*this, ball, sounds);
        } else {
            playBounce(sounds, XJSoundManager::bounceHoop, speed);
        }
    }
}

void XJGameController::handleNetContact(XJBall* ball) {
    if (!isPlayBall(ball) || ball->isNetTouched()) return;
    ball->setNetTouched(true);
    playEffect(contactSounds(), kNetEffect);
}

void XJGameController::handleObstacleContact(XJBall* ball, XJObstacle* obstacle, float speed) {
    if (!isPlayBall(ball) || !obstacle) return;
    switch (obstacle->getKind()) {
        case XJObstacle::kindMeteorite:
            ball->knockBack();
            playBounce(contactSounds(), XJSoundManager::bounceGround, speed);
            if (!XJUtilities::isLowResDevice()) {
                dk::Director::getInstance()->getEventDispatcher()->dispatchCustom(kShakeEvent);
            }
            break;
        case XJObstacle::kindWall:
            playBounce(contactSounds(), XJSoundManager::bounceHoop, speed);
            break;
        case XJObstacle::kindSpring:
            if (b2Body* body = obstacle->getBody()) ball->springPush(body->GetAngle(), obstacle->getImpulse());
            break;
        case XJObstacle::kindBomb:
            ball->knockBack();
            // Two balls, or two fixtures, can touch the bomb in the same step: it is queued once.
            if (!obstacle->isHit()) {
                obstacle->setHit(true);
                markForRemoval(obstacle);
            }
            break;
        case XJObstacle::kindPortal:
            if (obstacle->getPortalRole() == XJObstacle::roleSender && teleportController_) {
                teleportController_->queueTeleport(ball, obstacle);
            }
            break;
        default:
            break;
    }
}
