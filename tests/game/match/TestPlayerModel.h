#pragma once
// A player's model as a match context holds it, with the catalogue's basketball (picture, radius,
// density, bounce and grip) as its ball.
#include <memory>
#include <string>

#include "game/match/model/XJBodyModel.h"
#include "game/match/model/XJPlayerModel.h"

namespace matchtest {

inline std::shared_ptr<XJPlayerModel> basketballPlayerModel(const std::string& id, XJPlayerKind kind) {
    auto model = std::make_shared<XJPlayerModel>();
    model->playerId = id;
    model->kind = kind;
    model->ball = std::make_shared<XJBodyModel>();
    model->ball->key = "ball";
    model->ball->image = "ball_basket.png";
    model->ball->shape.radius = 19.0f;
    model->ball->density = 1.3f;
    model->ball->restitution = 0.5f;
    model->ball->friction = 0.66f;
    return model;
}

}  // namespace matchtest
