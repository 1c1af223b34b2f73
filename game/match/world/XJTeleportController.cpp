#include "game/match/world/XJTeleportController.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "game/match/control/XJGameController.h"
#include "game/match/effects/XJSoundManager.h"
#include "game/match/support/XJUtilities.h"
#include "game/match/world/XJBall.h"
#include "game/match/world/XJGame.h"
#include "game/match/world/XJObstacle.h"

namespace {

dk::Scheduler* scheduler() { return dk::Director::getInstance()->getScheduler(); }

// The furthest any fixture of the body reaches from the body's origin, in metres.
float reach(const b2Body* body) {
    float r = 0.0f;
    for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        const b2Shape* shape = f->GetShape();
        switch (shape->GetType()) {
            case b2Shape::e_circle: {
                const auto* c = static_cast<const b2CircleShape*>(shape);
                r = std::max(r, c->m_p.Length() + c->m_radius);
                break;
            }
            case b2Shape::e_polygon: {
                const auto* p = static_cast<const b2PolygonShape*>(shape);
                for (int i = 0; i < p->m_count; ++i) r = std::max(r, p->m_vertices[i].Length() + p->m_radius);
                break;
            }
            case b2Shape::e_edge: {
                const auto* e = static_cast<const b2EdgeShape*>(shape);
                r = std::max(r, std::max(e->m_vertex1.Length(), e->m_vertex2.Length()) + e->m_radius);
                break;
            }
            default:
                break;
        }
    }
    return r;
}

}  // namespace

XJTeleportController::~XJTeleportController() {
    auto* s = scheduler();
    for (const auto& key : waits_) s->unschedule(key, timerTarget());
}

void XJTeleportController::queueTeleport(XJBall* ball, XJObstacle* portal) {
    if (!ball || !portal || portal->getKind() != kPortalKind || portal->getPortalRole() != kSender) return;
    pending_.push_back({ball, portal});
}

XJObstacle* XJTeleportController::findReceiver(const std::string& key) const {
    if (!controller_ || !controller_->getGame()) return nullptr;
    for (const auto& o : controller_->getGame()->getObstacles()) {
        if (o && o->getKind() == kPortalKind && o->getPortalRole() == kReceiver && o->getKey() == key) return o.get();
    }
    return nullptr;
}

void XJTeleportController::processPendingTeleports() {
    // Taken first: nothing below may queue, but the queue must be empty whatever happens.
    std::vector<Pending> pending;
    pending.swap(pending_);
    for (const auto& p : pending) {
        XJObstacle* receiver = findReceiver(p.portal->getPortalTarget());
        b2Body* body = p.ball->getBody();
        if (!receiver || !receiver->getBody() || !body) continue;

        const b2Vec2 v = body->GetLinearVelocity();
        const double exitStrength = std::hypot(double(v.x), double(v.y)) * kExitSpeedShare;
        p.ball->setActive(false);
        p.portal->showGlowAnimation(0.0f);

        // One key per wait: a keyed timer already pending would swallow a second one of its key.
        const std::string key = std::string(kTimerKey) + std::to_string(nextWait_++);
        waits_.push_back(key);
        XJBall* ball = p.ball;
        const unsigned serial = ball->getPlaySerial();
        scheduler()->schedule(
            [this, ball, serial, receiver, exitStrength, key](float) {
                endWait(key);
                // A ball whose life ended while it waited has been counted and reset: it stays
                // out, and a new throw of it is not taken over.
                if (ball->getPlaySerial() != serial) return;
                exit(ball, receiver, exitStrength);
            },
            timerTarget(), 0.0f, 0, kWaitSeconds, false, key);
    }
}

void XJTeleportController::endWait(const std::string& key) {
    waits_.erase(std::remove(waits_.begin(), waits_.end(), key), waits_.end());
}

float XJTeleportController::exitDistance(const b2Body* receiver, const b2Body* ball) {
    // A touch of slop beyond the sum, so the two shapes do not begin touching there.
    return std::max(kExitDistance, reach(receiver) + reach(ball) + b2_linearSlop);
}

void XJTeleportController::exit(XJBall* ball, XJObstacle* receiver, double exitStrength) {
    b2Body* body = ball->getBody();
    b2Body* portal = receiver->getBody();
    ball->setActive(true);

    // The ball comes out on the side it is shot towards, clear of the receiver, so the shot
    // carries it away from the portal instead of into it.
    const float w = portal->GetAngle();
    const dk::Vec2 out = XJUtilities::polarToVector(exitDistance(portal, body), w);
    const b2Vec2 at = portal->GetPosition() + b2Vec2(out.x, out.y);
    body->SetTransform(at, body->GetAngle());

    const double strength = std::max(exitStrength, double(receiver->getImpulse()));
    const dk::Vec2 impulse = XJUtilities::polarToVector(static_cast<float>(strength), w);
    body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
    body->ApplyLinearImpulse(b2Vec2(impulse.x, impulse.y), body->GetWorldCenter(), true);

    receiver->showGlowAnimation(0.0f);
    XJSoundManager* sounds = sounds_ ? sounds_ : XJSoundManager::getInstance();
    sounds->playEffect("teleport", false, 0.0f, 1.0f);
}
