#pragma once
// A basketball as a local player's pool holds it: the ball picture, radius and density of the
// catalogue's ball, a body in `world` filtered as the local player's ball, out of play.
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/math/Vec2.h"
#include "game/match/control/XJGameController.h"
#include "game/match/control/XJPlayer.h"
#include "game/match/model/XJBodyModel.h"
#include "game/match/world/XJBall.h"
#include "game/match/world/XJCollisionFilter.h"

namespace matchtest {

inline dk::RefPtr<XJBall> makeLocalBall(XJPlayer* owner, XJGameController* controller, b2World* world,
                                        const dk::Vec2& position, float radius = 19.0f) {
    auto model = std::make_shared<XJBodyModel>();
    model->key = "ball";
    model->image = "ball_basket.png";
    model->shape.radius = radius;
    model->density = 1.3f;
    model->position = position;
    auto ball = XJBall::create();
    EXPECT_TRUE(ball->init(owner, model));
    ball->setController(controller);
    EXPECT_NE(ball->createBody(world), nullptr);
    b2Filter filter;
    filter.categoryBits = XJCollisionFilter::localBall().category;
    filter.maskBits = XJCollisionFilter::localBall().mask;
    ball->getFixture()->SetFilterData(filter);
    ball->setActive(false);
    return ball;
}

}  // namespace matchtest
