/*
 * Keeps the score in the owning player's model: without an owner or a model it reads 0 and writes
 * nothing.
 */
#include "game/match/XJScoreModel.h"

#include "game/match/XJPlayer.h"
#include "game/match/XJPlayerModel.h"

int XJScoreModel::getScore() const {
    auto model = owner_ ? owner_->getModel() : nullptr;
    return model ? model->score : 0;
}

void XJScoreModel::setScore(int score) {
    auto model = owner_ ? owner_->getModel() : nullptr;
    if (model) model->score = score;
}
