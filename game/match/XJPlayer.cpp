/*
 * Holds a player's context, model and balls. init must come first, because the id and the score
 * are read through the model, and the score model is created there with a pointer back to this
 * player.
 */
#include "game/match/XJPlayer.h"

#include "game/match/XJBall.h"
#include "game/match/XJGameContext.h"
#include "game/match/XJPlayerModel.h"
#include "game/match/XJScoreModel.h"

XJPlayer::XJPlayer() = default;

XJPlayer::~XJPlayer() = default;

void XJPlayer::init(std::shared_ptr<XJGameContext> context, std::shared_ptr<XJPlayerModel> model) {
    context_ = std::move(context);
    model_ = std::move(model);
    scoreModel_ = std::make_shared<XJScoreModel>(this);
}

std::string XJPlayer::getId() const {
    return model_ ? model_->playerId : std::string();
}

void XJPlayer::addBall(std::shared_ptr<XJBall> ball) {
    if (ball) balls_.push_back(std::move(ball));
}

void XJPlayer::throwBall(const XJPlayerAction&) {
    ++ballsInFlight_;
}

void XJPlayer::removeBalls() {
    // Null entries are skipped, but every entry, null or not, leaves the pool.
    for (auto& ball : balls_) {
        if (ball) ball->removeFromParent(true);
    }
    balls_.clear();
}
