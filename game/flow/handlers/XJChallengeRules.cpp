/*
 * Keeps a challenge's counters in step with the match's ball callbacks. Each thrown ball raises
 * the in-flight count and, when attempts are limited, spends an attempt on ball 0; each scored or
 * missed ball lowers that count again. A score goes on to checkTargets, which sets met_ once a
 * target is reached. A miss that leaves no ball in flight with no attempt left sets failed_. Both
 * verdicts stay until reset. The match is reached through the controller, so without one only the
 * counters move.
 */
#include "game/flow/handlers/XJChallengeRules.h"

#include "game/match/control/XJGameController.h"
#include "game/match/control/XJPlayer.h"
#include "game/match/control/XJScoreModel.h"
#include "game/match/effects/XJSoundManager.h"
#include "game/match/effects/XJTrail.h"
#include "game/match/model/XJFieldModel.h"
#include "game/match/world/XJGame.h"
#include "game/match/world/XJGameContext.h"

namespace {

// Null when the controller, its game or the game's context is missing; every caller checks for
// that.
XJFieldModel* fieldOf(XJGameController* controller) {
    auto game = controller ? controller->getGame() : nullptr;
    auto context = game ? game->getContext() : nullptr;
    return context ? &context->model.field : nullptr;
}

}  // namespace

void XJChallengeRules::readLimits(const XJFieldModel& field) {
    targetBaskets_ = field.minBaskets;
    attemptsLeft_ = field.maxAttempts;
    ballsPerAttempt_ = field.ballsPerAttempt;
    targetScore_ = field.minScore;
}

void XJChallengeRules::reset() {
    targetBaskets_ = -1;
    basketsCounted_ = 0;
    attemptsLeft_ = -1;
    ballsPerAttempt_ = 1;
    targetScore_ = -1;
    met_ = false;
    failed_ = false;
    secondBallPending_ = false;
    ballsInFlight_ = 0;
}

void XJChallengeRules::onBallThrown(int ballNumber) {
    // Counted before the unlimited check, so a challenge without an attempt limit still tracks
    // balls in flight for onBallMissed.
    ++ballsInFlight_;
    if (attemptsLeft_ == -1) return;
    // Only ball 0 spends an attempt, so a two-ball attempt costs one: with 3 left, ball 0 makes it
    // 2 and ball 1 leaves it at 2.
    if (ballNumber == 0) --attemptsLeft_;
    auto player = controller_ ? controller_->getLocalPlayer() : nullptr;
    if (ballsPerAttempt_ < 2) {
        if (player) player->setThrowCount(0);
        // Throwing is blocked as soon as the last attempt is thrown, that is when attemptsLeft
        // goes from 1 to 0.
        if (controller_ && attemptsLeft_ < 1) controller_->setThrowsBlocked(true);
    } else {
        // The next ball comes from the next throwing area. A layout with a single area (the
        // catalogue refuses such a challenge) keeps throwing from it.
        if (XJFieldModel* field = fieldOf(controller_); field && !field->spawnAreas.empty()) {
            const int count = static_cast<int>(field->spawnAreas.size());
            // A negative index starts at area 0; otherwise the index wraps, so with 3 areas index
            // 2 goes back to 0.
            field->spawnIndex = field->spawnIndex >= 0 ? (field->spawnIndex + 1) % count : 0;
        }
        // The pending flag, not ballNumber, tells the first throw of a pair from the second.
        if (secondBallPending_)
            endAttemptPair();
        else
            secondBallPending_ = true;
    }
    updateAttemptsDisplay();
}

void XJChallengeRules::endAttemptPair() {
    if (XJFieldModel* field = fieldOf(controller_)) field->spawnIndex = 0;
    if (auto player = controller_ ? controller_->getLocalPlayer() : nullptr) {
        const dk::Vec2 next = player->placeNextBall();
        if (XJTrail* trail = controller_->getTrail()) trail->setPosition(next);
        player->setThrowCount(0);
    }
    if (controller_ && attemptsLeft_ < 1) controller_->setThrowsBlocked(true);
    secondBallPending_ = false;
}

void XJChallengeRules::onBallScored(int ballNumber, bool clean) {
    --ballsInFlight_;
    // On a field with several throwing areas only the first ball of an attempt scores for the
    // challenge; the others help it along.
    if (ballNumber != 0 && spawnAreaCount() > 1) return;
    ++basketsCounted_;
    auto game = controller_ ? controller_->getGame() : nullptr;
    if (clean && game && game->isCleanShot()) {
        if (auto player = controller_->getLocalPlayer(); player && player->getScoreModel()) {
            const auto& score = player->getScoreModel();
            score->setScore(score->getScore() + 1);
        }
        XJSoundManager* sounds = sounds_ ? sounds_ : XJSoundManager::getInstance();
        sounds->playEffect(kCleanBasketSound, false, 0.0f, 0.0f);
    }
    checkTargets();
}

void XJChallengeRules::checkTargets() {
    if (met_ || failed_) return;
    // The basket count must match the target exactly, so a target of 5 is met by the fifth basket;
    // the score target only needs to be reached or passed.
    bool reached = targetBaskets_ != -1 && basketsCounted_ == targetBaskets_;
    if (!reached && targetScore_ != -1) {
        auto player = controller_ ? controller_->getLocalPlayer() : nullptr;
        const auto score = player ? player->getScoreModel() : nullptr;
        reached = score && score->getScore() >= targetScore_;
    }
    if (!reached) return;
    met_ = true;
    if (onMet) onMet();
}

void XJChallengeRules::onBallMissed(int /*ballNumber*/) {
    const int before = ballsInFlight_--;
    // before counts this ball too. With two balls in flight, the first miss (before 2) waits for
    // the other ball. Failure also needs exactly 0 attempts left, so an unlimited challenge (-1)
    // never fails here.
    if (met_ || failed_ || before > 1 || attemptsLeft_ != 0) return;
    failed_ = true;
    if (onFailed) onFailed();
}

void XJChallengeRules::updateAttemptsDisplay() {
    if (!controller_ || !isLevel()) return;
    auto player = controller_->getLocalPlayer();
    if (!player || !player->getScoreModel()) return;
    player->getScoreModel()->setScore(attemptsLeft_);
    controller_->updateHudScores();
}

int XJChallengeRules::spawnAreaCount() const {
    const XJFieldModel* field = fieldOf(controller_);
    return field ? static_cast<int>(field->spawnAreas.size()) : 0;
}

bool XJChallengeRules::isLevel() const {
    auto game = controller_ ? controller_->getGame() : nullptr;
    return game && game->isLevel();
}
