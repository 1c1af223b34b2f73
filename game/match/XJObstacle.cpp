/*
 * Creates an obstacle node, keeps its context and a copy of its model, and turns the model's
 * circle into one kinematic body. The body and its fixture both carry this obstacle's user data,
 * tagged as an obstacle, so a body or contact found in the world leads back to the node.
 */
#include "game/match/XJObstacle.h"

#include <box2d/box2d.h>

#include <new>

#include "game/match/XJGameContext.h"

std::shared_ptr<XJObstacle> XJObstacle::create() {
    auto* o = new (std::nothrow) XJObstacle();
    if (!o) return nullptr;
    // create runs no init, so init must come before createBody, which refuses to build without a
    // context or with a radius of 0 or less.
    return std::shared_ptr<XJObstacle>(o, [](XJObstacle* n) { n->release(); });
}

bool XJObstacle::init(std::shared_ptr<XJGameContext> context, const XJObstacleModel& model) {
    if (!dk::Node::init() || !context) return false;
    context_ = std::move(context);
    model_ = model;
    userData_.kind = XJBodyUserData::kindObstacle;
    userData_.object = this;
    return true;
}

b2Body* XJObstacle::createBody(b2World* world) {
    if (!world || !context_ || model_.shape.radius <= 0.0f) return nullptr;
    // The scale is cut to whole points per metre first: with a ptm of 32.8, a model at x 656 sits
    // at 656 / 32 = 20.5 m.
    const float ptm = static_cast<float>(static_cast<int>(context_->model.ptm));
    b2BodyDef def;
    def.type = b2_kinematicBody;
    def.position.Set(model_.x / ptm, model_.y / ptm);
    def.angle = model_.rotation;
    def.userData.pointer = userData_.pointer();
    body_ = world->CreateBody(&def);
    b2CircleShape circle;
    circle.m_radius = model_.shape.radius / ptm;
    b2FixtureDef fixture;
    fixture.shape = &circle;
    fixture.friction = model_.friction;
    fixture.restitution = model_.restitution;
    fixture.density = 0.0f;
    fixture.filter.categoryBits = 22;
    fixture.filter.maskBits = 6;
    fixture.userData.pointer = userData_.pointer();
    body_->CreateFixture(&fixture);
    return body_;
}
