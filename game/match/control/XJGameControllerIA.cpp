/*
 * Picks and performs the computer opponent's throws. update counts down a delay from nextDelay and
 * calls throwBall, which takes the candidate from findThrow, adjusts it for a storm force and
 * hands it to performThrow, so the ball is thrown through the player. findThrow traces twenty
 * parabolas from one random release point, and BestThrow keeps the winner. start reads the
 * interval that init sets, so init comes first for the difficulty to apply.
 */
#include "game/match/control/XJGameControllerIA.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "game/match/control/XJGameController.h"
#include "game/match/control/XJPlayer.h"
#include "game/match/support/VisibleRect.h"
#include "game/match/support/XJUtilities.h"
#include "game/match/world/XJGame.h"
#include "game/match/world/XJGameContext.h"
#include "game/match/world/XJWorldForce.h"

namespace {

constexpr const char* kTag = "exit";
constexpr float kSimulatedSeconds = 10.0f;
constexpr float kSampleStep = 0.01f;

// What the opponent throws when no candidate comes near the basket.
XJGameControllerIA::Candidate fixedThrow() {
    return {dk::Vec2(590.0f, 314.0f), dk::Vec2(-2.2060709f, 6.4229422f), kTag};
}

}  // namespace

void XJGameControllerIA::init(XJGameController* controller, XJPlayer* player, int difficulty) {
    controller_ = controller;
    player_ = player;
    difficulty_ = std::clamp(difficulty, 0, 4);
    // For example, difficulty 7 is clamped to 4 and throws every 0.6 s plus any random extra.
    interval_ = kIntervals[difficulty_];
}

void XJGameControllerIA::start() {
    enabled_ = true;
    countdown_ = nextDelay();
}

void XJGameControllerIA::stop() { enabled_ = false; }

void XJGameControllerIA::update(float dt) {
    if (!enabled_) return;
    countdown_ -= dt;
    // A negative remainder is dropped, not carried into the next delay.
    if (countdown_ <= 0.0f) {
        throwBall();
        countdown_ = nextDelay();
    }
}

float XJGameControllerIA::nextDelay() const {
    float extra = 0.0f;
    // The cap keeps slow opponents from waiting too long: interval 3 draws an extra up to 2 s,
    // while interval 0.6 draws one up to 0.6 s.
    if (std::rand() % 2 == 1) extra = XJUtilities::randomFloat(0.1f, std::min(interval_, 2.0f));
    return interval_ + extra;
}

XJGameControllerIA::Candidate XJGameControllerIA::findThrow() const {
    auto game = controller_ ? controller_->getGame() : nullptr;
    auto context = game ? game->getContext() : nullptr;
    if (!context) return fixedThrow();
    const XJFieldModel& field = context->model.field;
    // The controller gives every field a throwing area before play starts; without one the
    // opponent has nowhere to throw from but the fixed point.
    if (field.spawnIndex < 0 || static_cast<std::size_t>(field.spawnIndex) >= field.spawnAreas.size() ||
        field.spawnAreas[field.spawnIndex].size() < 2) {
        return fixedThrow();
    }
    const float ptm = context->model.ptm;
    const int ptmInt = static_cast<int>(ptm);
    const float g = field.gravity;
    const dk::Vec2 p0 = field.spawnAreas[field.spawnIndex][0];
    const dk::Vec2 p1 = field.spawnAreas[field.spawnIndex][1];
    const dk::Vec2 net = controller_->getNetAnchor();

    // The release area spans 80% of the throwing area's width from its first point's x.
    const dk::Rect area(p0.x, p1.y * 0.25f, (p1.x - p0.x) * 0.8f, p0.y - p1.y);
    const dk::Vec2 release = XJUtilities::randomPointInRect(area);

    const dk::Rect visible = VisibleRect::getRect();
    // The target x moves with the screen's aspect ratio, measured from the net anchor.
    const float tx = (visible.size.height / visible.size.width) * 170.0f - 89.0f + net.x;
    const float hd = std::fabs(release.x - tx);
    // The apex sits 58% of the way from the release point toward the target: release x 600 and
    // target 400 give ax = 600 - 116 = 484.
    const float ax = std::trunc(release.x - std::trunc(hd * 0.58f));
    const dk::Vec2 basket(tx / ptm, (net.y + 50.0f) / ptm);

    Candidate candidates[kCandidates];
    BestThrow best;
    for (int i = 0; i < kCandidates; ++i) {
        const dk::Vec2 apex = XJUtilities::subtractVisibleOrigin(
            dk::Vec2(ax, std::trunc(net.y + 200.0f - 10.0f * static_cast<float>(i))));
        const dk::Vec2 v = XJUtilities::apexThrowVelocity(dk::Vec2(apex.x - release.x, apex.y - release.y), ptmInt, g);
        candidates[i] = {release, v, kTag};
        // 1000 samples over ten seconds under gravity alone, with no drag or field forces.
        for (float t = 0.0f; t < kSimulatedSeconds; t += kSampleStep) {
            const float px = release.x / ptm + t * v.x;
            const float py = release.y / ptm + t * v.y + 0.5f * g * t * t;
            best.offer(i, std::hypot(px - basket.x, py - basket.y));
        }
    }
    // Reached when no sample of any candidate came within 1.5 m of the basket.
    return best.index >= 0 ? candidates[best.index] : fixedThrow();
}

void XJGameControllerIA::throwBall() {
    if (!enabled_) return;
    Candidate c = findThrow();
    auto game = controller_ ? controller_->getGame() : nullptr;
    if (auto storm = game ? game->getForce("storm") : nullptr; storm && c.tag == kTag) {
        // Aim against the wind as the field defines it, not as it blows this frame.
        const XJForceModel& defined = storm->getDefinition();
        // Half the defined force is taken off, so forceX 2 lowers the launch x velocity by 1.
        c.velocity.x -= defined.forceX * 0.5f;
        c.velocity.y -= defined.forceY * 0.5f;
    }
    XJPlayerAction action;
    action.releaseX = c.release.x;
    action.releaseY = c.release.y;
    action.velocityX = c.velocity.x;
    action.velocityY = c.velocity.y;
    action.final = false;
    performThrow(action);
}

void XJGameControllerIA::performThrow(const XJPlayerAction& action) {
    if (enabled_ && player_) player_->throwBall(action);
}
