/*
 * Builds a static circular Box2D body for one record, with user data pointing back to the record
 * on both the body and its fixture.
 */
#include "game/match/world/XJWorldStaticBody.h"

#include <box2d/box2d.h>

#include "game/match/world/XJCollisionFilter.h"

XJWorldStaticBody::XJWorldStaticBody() : userData_{XJBodyUserData::kindStaticBody, this} {}

XJWorldStaticBody::~XJWorldStaticBody() = default;

b2Fixture* XJWorldStaticBody::createBody(b2World* world, int ptm) {
    if (!world || ptm <= 0) return nullptr;
    const float p = static_cast<float>(ptm);
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position.Set(position_.x / p, position_.y / p);
    def.userData.pointer = userData_.pointer();
    body_ = world->CreateBody(&def);

    // The circle sits at the body's centre, and its radius converts from points to metres, so
    // radius 16 at ptm 32 becomes 0.5.
    circle_ = std::make_shared<b2CircleShape>();
    circle_->m_radius = shape_.radius / p;
    b2FixtureDef fixture;
    fixture.shape = circle_.get();
    fixture.friction = friction_;
    fixture.restitution = restitution_;
    // Zero density: the body is static, so it needs no mass.
    fixture.density = 0.0f;
    fixture.isSensor = false;
    fixture.filter.categoryBits = XJCollisionFilter::staticBody().category;
    fixture.filter.maskBits = XJCollisionFilter::staticBody().mask;
    fixture.filter.groupIndex = 0;
    fixture.userData.pointer = userData_.pointer();
    fixture_ = body_->CreateFixture(&fixture);
    return fixture_;
}
