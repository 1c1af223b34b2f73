#pragma once
// A player who finds each throw as the computer opponent does: from the ball's release point it
// tries apex points above the basket on a copy of the field's static world (the basket moved to
// where the moving hoop has it) and throws through the controller's own touch path.
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/core/Director.h"
#include "engine/scene/sprites/Sprite.h"
#include "game/match/control/XJGameController.h"
#include "game/match/control/XJPlayer.h"
#include "game/match/effects/TargetActor.h"
#include "tests/assets/GameData.h"

namespace challengetest {

using gamedata::Point;

// The layout with the basket's parts moved by `offset`, as the moving hoop carries them.
inline XJGameItemField shiftBasket(XJGameItemField l, Point offset) {
    auto moves = [](const std::string& k) {
        return k == "EBackboard" || k == "EBasketHoop" || k == "SBasketS01" || k == "SBasketS02" || k == "SForbidden";
    };
    for (auto& e : l.edges) {
        if (moves(e.key))
            for (auto& p : e.points) p += offset;
    }
    for (auto& s : l.sensors) {
        if (moves(s.key))
            for (auto& p : s.points) p += offset;
    }
    for (auto& s : l.staticBodies) {
        if (s.key == "SBBasketHoop") {
            s.x += offset.x;
            s.y += offset.y;
        }
    }
    return l;
}

inline Point hoopCentre(const XJGameItemField& l) {
    for (const auto& s : l.sensors) {
        if (s.key == "SBasketS01" && s.points.size() >= 2) return (s.points[0] + s.points[1]) * 0.5f;
    }
    return {};
}

// The probe's contact rules, also noting whether the ball touched rim or backboard: a clean-shot
// challenge counts only clean baskets.
class ProbeListener : public gamedata::Listener {
public:
    bool touchedRim = false;
    void BeginContact(b2Contact* c) override {
        for (b2Fixture* f : {c->GetFixtureA(), c->GetFixtureB()}) {
            const auto* t = reinterpret_cast<const gamedata::Tag*>(f->GetUserData().pointer);
            if (t && (t->name == "EBasketHoop" || t->name == "EBackboard" || t->name == "SBBasketHoop"))
                touchedRim = true;
        }
        gamedata::Listener::BeginContact(c);
    }
};

inline bool probeScores(const XJGameItemField& l, float gravity, Point release, Point apex) {
    auto w = gamedata::buildWorld(l, gravity);
    auto listener = std::make_unique<ProbeListener>();
    ProbeListener* probe = listener.get();
    w->listener = std::move(listener);
    w->world->SetContactListener(probe);
    w->throwBall(release, gamedata::throwVelocity(release, apex, gravity));
    for (int i = 0; i < int(4.0f / gamedata::kTimeStep) && !probe->scored; ++i) w->frame();
    return probe->scored && (!l.field.cleanShot || !probe->touchedRim);
}

// The apex of a throw from `release` that goes in on the probe world. For a few heights above the
// rim, apex points are tried every few points sideways of the one whose plain parabola drops into
// the hoop; the middle of the widest run of scoring points is thrown, since the real ball spins
// and meets the net. Without any, the plain parabola's apex.
inline Point findApex(const XJGameItemField& l, float gravity, Point release) {
    const Point hoop = hoopCentre(l);
    const XJStaticBodyModel* rim = gamedata::staticBody(l, "SBBasketHoop");
    const float rimY = rim ? rim->y : hoop.y;
    constexpr float kStep = 5.0f;
    constexpr int kReach = 34;  // steps either side
    Point best;
    int bestRun = 0;
    for (float rise : {190.f, 260.f, 130.f, 340.f, 80.f}) {
        const float apexY = std::max(rimY, release.y) + rise;
        const float k = std::sqrt((apexY - hoop.y) / (apexY - release.y));
        const float apexX = (hoop.x + release.x * k) / (1 + k);
        int run = 0;
        for (int i = -kReach; i <= kReach + 1; ++i) {
            const bool scores = i <= kReach && probeScores(l, gravity, release, Point(apexX + float(i) * kStep, apexY));
            if (scores) {
                ++run;
                continue;
            }
            if (run > bestRun) {
                bestRun = run;
                best = Point(apexX + (float(i) - 1.0f - float(run - 1) * 0.5f) * kStep, apexY);
            }
            run = 0;
        }
    }
    if (bestRun > 0) return best;
    return {(hoop.x + release.x) * 0.5f, std::max(rimY, release.y) + 190.0f};
}

// One throw of the local player from where the match placed its ball, with the apex the search
// finds; `aside` moves the apex that far sideways (a throw meant to miss).
inline void throwFound(XJGameController& match, const XJGameItemField& layout, float aside = 0.0f) {
    const XJStaticBodyModel* hoop = gamedata::staticBody(layout, "SBBasketHoop");
    if (!hoop) return;
    dk::Director* director = dk::Director::getInstance();
    const Point offset = match.getBasketPosition() - Point(hoop->x, hoop->y);
    const Point release = match.getLocalPlayer()->getBallIndicator()->getPosition() + director->getVisibleOrigin();
    const float gravity = layout.field.gravity;
    const Point apex = findApex(shiftBasket(layout, offset), gravity, release) + Point(aside, 0.0f);
    match.getAimMarker()->setPosition(apex - director->getVisibleOrigin());
    match.onTouchEnded(nullptr, nullptr);
}

}  // namespace challengetest
