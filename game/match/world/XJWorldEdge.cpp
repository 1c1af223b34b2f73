/*
 * Builds the static Box2D body for one outline segment, tagging both the body and its fixture with
 * user data that points back to this record.
 */
#include "game/match/world/XJWorldEdge.h"

#include <box2d/box2d.h>

#include "game/match/world/XJCollisionFilter.h"

XJWorldEdge::XJWorldEdge() : userData_{XJBodyUserData::kindEdge, this} {}

b2Fixture* XJWorldEdge::createBody(b2World* world, float ptm) {
    if (!world || !(ptm > 0.0f)) return nullptr;
    b2BodyDef def;
    def.type = b2_staticBody;
    def.userData.pointer = userData_.pointer();
    body_ = world->CreateBody(&def);

    b2EdgeShape edge;
    // Scene points become metres by dividing by ptm: at ptm 32, a start of (320, 64) becomes (10,
    // 2). Because the body sits at the origin, these are also the edge's world positions.
    edge.SetTwoSided(b2Vec2(start_.x / ptm, start_.y / ptm), b2Vec2(end_.x / ptm, end_.y / ptm));
    b2FixtureDef fixture;
    fixture.shape = &edge;
    fixture.friction = friction_;
    fixture.restitution = restitution_;
    fixture.density = 1.0f;
    fixture.isSensor = false;
    fixture.filter.categoryBits = XJCollisionFilter::edge().category;
    fixture.filter.maskBits = XJCollisionFilter::edge().mask;
    fixture.filter.groupIndex = 0;
    fixture.userData.pointer = userData_.pointer();
    return body_->CreateFixture(&fixture);
}
