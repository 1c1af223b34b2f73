/*
 * Builds one physics-backed scene node: init stores the context and body model, createBody turns
 * that model into a dynamic Box2D body whose user data points back at this node, and syncFromBody
 * copies the body's position and angle onto the node and its turning sprites each frame. init must
 * come first, since createBody needs the stored model and ptm. setActive and setBodyEnabled switch
 * the body only outside the world step.
 */
#include "game/match/world/XJBody.h"

#include <box2d/box2d.h>

#include <cmath>

#include "engine/core/base/Log.h"
#include "engine/scene/sprites/Sprite.h"
#include "game/match/model/XJBodyModel.h"
#include "game/match/support/XJUtilities.h"
#include "game/match/world/XJCollisionFilter.h"
#include "game/match/world/XJGameContext.h"

// The record's address goes into Box2D as user data, so this node must outlive its body and
// fixture.
XJBody::XJBody() : userData_{XJBodyUserData::kindBody, static_cast<XJBody*>(this)} {}

XJBody::~XJBody() = default;

bool XJBody::init(std::shared_ptr<XJGameContext> context, std::shared_ptr<XJBodyModel> model) {
    if (!context || !model) return false;
    if (!dk::Node::init()) return false;
    context_ = std::move(context);
    bodyModel_ = std::move(model);
    // Truncated: a ptm of 113.7 becomes 113.
    ptm_ = static_cast<int>(context_->model.ptm);
    setAnchorPoint(dk::Vec2(0.5f, 0.5f));
    dk::Node::setScale(bodyModel_->scale);
    return true;
}

b2Body* XJBody::createBody(b2World* world) {
    if (!world || !bodyModel_ || ptm_ <= 0) return nullptr;
    // Pixels to metres: a model position of (226, 113) with ptm 113 gives a body at (2, 1).
    const float p = static_cast<float>(ptm_);
    std::unique_ptr<b2Shape> shape = XJUtilities::createShape(bodyModel_->shape, p, 1.0f);
    if (!shape) {
        dk::log("XJBody: body \"%s\" has no usable shape; no physics body made", bodyModel_->key.c_str());
        return nullptr;
    }
    // Stored only once the shape is known to be usable, so a failed call leaves any earlier shape
    // in place.
    shape_ = std::move(shape);

    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(bodyModel_->position.x / p, bodyModel_->position.y / p);
    def.angle = 0.0f;
    def.allowSleep = true;
    def.awake = true;
    def.fixedRotation = false;
    def.bullet = false;
    def.enabled = true;
    def.gravityScale = 1.0f;
    def.userData.pointer = userData_.pointer();
    body_ = world->CreateBody(&def);

    b2FixtureDef fixture;
    fixture.shape = shape_.get();
    fixture.userData.pointer = userData_.pointer();
    fixture.friction = bodyModel_->friction;
    fixture.restitution = bodyModel_->restitution;
    fixture.density = bodyModel_->density;
    fixture.isSensor = false;
    // Collides with every category until the owner applies its real filter.
    fixture.filter.categoryBits = XJCollisionFilter::unassigned().category;
    fixture.filter.maskBits = XJCollisionFilter::unassigned().mask;
    fixture.filter.groupIndex = 0;
    fixture_ = body_->CreateFixture(&fixture);
    return body_;
}

dk::Sprite* XJBody::addSprite(const std::string& frameName) {
    dk::Sprite* sprite = dk::Sprite::createWithSpriteFrameName(frameName);
    if (!sprite) {
        dk::log("XJBody: sprite frame \"%s\" is not loaded", frameName.c_str());
        sprite = dk::Sprite::create();
        if (!sprite) return nullptr;
    }
    sprite->setAnchorPoint(dk::Vec2(0.5f, 0.5f));
    turningSprites_.push_back(sprite);
    addChild(sprite);
    return sprite;
}

void XJBody::syncFromBody(b2Body* body, float ptm) {
    if (!body) return;
    const b2Vec2& p = body->GetPosition();
    setPosition(XJUtilities::subtractVisibleOrigin(dk::Vec2(p.x * ptm, p.y * ptm)));
    // Sign flipped and radians turned into degrees: a body angle of π/2 gives -90.
    const float degrees = -(body->GetAngle() * 180.0f / static_cast<float>(M_PI));
    for (dk::Sprite* sprite : turningSprites_) sprite->setRotation(degrees);
}

bool XJBody::setBodyEnabled(b2Body* body, bool enabled) {
    // IsLocked is true during the world step, when Box2D refuses the change.
    if (!body || body->GetWorld()->IsLocked()) return false;
    if (enabled) {
        body->SetEnabled(true);
        body->SetAwake(true);
    } else {
        body->SetEnabled(false);
        body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        body->SetAngularVelocity(0.0f);
        body->SetAwake(false);  // also clears force and torque
    }
    return true;
}

void XJBody::setActive(bool active) {
    // Box2D refuses to change a body inside its step; the match only activates and retires bodies
    // between steps, so a call from inside is a caller's mistake, not a reason to abort.
    if (body_ && !setBodyEnabled(body_, active)) {
        dk::log("XJBody: setActive(%d) inside the physics step ignored", active ? 1 : 0);
    }
    // Visibility follows even when the body change was refused or there is no body.
    dk::Node::setVisible(active);
}

const std::string& XJBody::getName() const {
    // A static empty string keeps the returned reference valid when there is no model.
    static const std::string none;
    return bodyModel_ ? bodyModel_->key : none;
}
