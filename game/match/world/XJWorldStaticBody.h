#pragma once
// A fixed circular body of the field, such as the ground or the hoop's rim ("SBBasketHoop").
#include <memory>
#include <string>

#include "engine/core/math/Vec2.h"
#include "game/match/model/XJShapeModel.h"
#include "game/match/world/XJBodyUserData.h"

class b2Body;
class b2CircleShape;
class b2Fixture;
class b2World;

class XJWorldStaticBody {
public:
    XJWorldStaticBody();
    ~XJWorldStaticBody();
    XJWorldStaticBody(const XJWorldStaticBody&) = delete;
    XJWorldStaticBody& operator=(const XJWorldStaticBody&) = delete;

    // Only the circle radius is used: a vertex list or a box gives a circle of radius 0.
    void setShape(const XJShapeModel& shape) { shape_ = shape; }
    const XJShapeModel& getShape() const { return shape_; }
    // A point of the scene.
    void setPosition(const dk::Vec2& p) { position_ = p; }
    const dk::Vec2& getPosition() const { return position_; }
    void setRestitution(float r) { restitution_ = r; }
    void setFriction(float f) { friction_ = f; }
    float getRestitution() const { return restitution_; }
    float getFriction() const { return friction_; }
    void setKey(const std::string& key) { key_ = key; }
    const std::string& getKey() const { return key_; }

    // A static body at position / ptm with one circle of radius cr / ptm. Null when there is no
    // world or ptm is not positive.
    b2Fixture* createBody(b2World* world, int ptm);
    b2Body* getBody() const { return body_; }
    b2Fixture* getFixture() const { return fixture_; }
    XJBodyUserData* getBodyUserData() { return &userData_; }

private:
    XJShapeModel shape_;
    dk::Vec2 position_;
    XJBodyUserData userData_;
    float restitution_ = 0.0f;
    float friction_ = 0.0f;
    std::string key_;
    b2Body* body_ = nullptr;  // the world's
    b2Fixture* fixture_ = nullptr;  // the world's
    std::shared_ptr<b2CircleShape> circle_;
};
