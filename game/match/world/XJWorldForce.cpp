/*
 * Turns a force definition into a static sensor body and pushes every dynamic body recorded in
 * bodies_. initWithDefinition must run before createBody, since it sets the shape and scene
 * position that createBody converts to metres. addBody and removeBody keep the list that apply
 * walks on each call.
 */
#include "game/match/world/XJWorldForce.h"

#include <box2d/box2d.h>

#include "engine/core/base/Log.h"
#include "game/match/support/XJUtilities.h"
#include "game/match/world/XJCollisionFilter.h"

XJWorldForce::XJWorldForce() : userData_{XJBodyUserData::kindForce, this} {}

XJWorldForce::~XJWorldForce() = default;

void XJWorldForce::initWithDefinition(const XJForceModel& definition) {
    definition_ = definition;
    force_ = dk::Vec2(definition.forceX, definition.forceY);
    shape_ = definition.shape;
    position_ = XJUtilities::addVisibleOrigin(dk::Vec2(definition.x, definition.y));
    key_ = definition.key;
}

b2Fixture* XJWorldForce::createBody(b2World* world, int ptm) {
    if (!world || ptm <= 0) return nullptr;
    const float p = static_cast<float>(ptm);
    // Builds the Box2D shape from the working shape at this ptm; a null result leaves body_ and
    // fixture_ unset.
    std::unique_ptr<b2Shape> shape = XJUtilities::createShape(shape_, p, 1.0f);
    if (!shape) {
        dk::log("XJWorldForce: force \"%s\" has no usable shape; it pushes nothing", key_.c_str());
        return nullptr;
    }
    b2shape_ = std::move(shape);

    b2BodyDef def;
    def.type = b2_staticBody;
    // position_ is in scene points, and dividing by ptm gives metres, so (320, 160) at ptm 32
    // lands at (10, 5).
    def.position.Set(position_.x / p, position_.y / p);
    def.userData.pointer = userData_.pointer();
    body_ = world->CreateBody(&def);

    b2FixtureDef fixture;
    fixture.shape = b2shape_.get();
    fixture.friction = 0.2f;
    fixture.restitution = 0.0f;
    fixture.density = 0.0f;
    // As a sensor, the area reports contacts but never blocks the bodies it pushes.
    fixture.isSensor = true;
    fixture.filter.categoryBits = XJCollisionFilter::force().category;
    fixture.filter.maskBits = XJCollisionFilter::force().mask;
    fixture.filter.groupIndex = 0;
    fixture.userData.pointer = userData_.pointer();
    fixture_ = body_->CreateFixture(&fixture);
    return fixture_;
}

void XJWorldForce::addBody(b2Body* body) { bodies_.push_front(body); }

void XJWorldForce::removeBody(b2Body* body) { bodies_.remove(body); }

void XJWorldForce::apply() {
    for (b2Body* body : bodies_) {
        if (!body || body->GetType() != b2_dynamicBody) continue;
        const float mass = body->GetMass();
        // Scaling by mass makes the acceleration equal the force vector: a body of mass 2 under
        // (3, 0) gets (6, 0) and accelerates at 3 along x.
        body->ApplyForceToCenter(b2Vec2(force_.x * mass, force_.y * mass), true);
    }
}
