#pragma once
// An area that pushes the dynamic bodies inside it (the storm's wind): a static sensor body, the
// list of bodies now touching it, and the force vector applied to them every frame.
#include <list>
#include <memory>
#include <string>

#include "engine/core/math/Vec2.h"
#include "game/match/model/XJForceModel.h"
#include "game/match/model/XJShapeModel.h"
#include "game/match/world/XJBodyUserData.h"

class b2Body;
class b2Fixture;
class b2Shape;
class b2World;

class XJWorldForce {
public:
    XJWorldForce();
    ~XJWorldForce();
    XJWorldForce(const XJWorldForce&) = delete;
    XJWorldForce& operator=(const XJWorldForce&) = delete;

    // Keeps a copy of the definition; force = ("fx", "fy"); working shape = its shape; position =
    // ("x", "y") plus the visible origin; key = its key.
    void initWithDefinition(const XJForceModel& definition);

    // A static sensor body at position / ptm with the working shape. Null (logged, no body made)
    // when the shape yields no Box2D shape, there is no world or ptm is not positive.
    b2Fixture* createBody(b2World* world, int ptm);

    // Contacts call these: a body entering goes to the front, duplicates and all; leaving removes
    // every entry of it.
    void addBody(b2Body* body);
    void removeBody(b2Body* body);
    const std::list<b2Body*>& getBodies() const { return bodies_; }

    // Once per frame before the step: every dynamic body of the list, newest first and once per
    // entry, is woken and gets force x its mass at its centre, so it accelerates by the force
    // vector whatever its mass. Static and kinematic bodies are skipped.
    void apply();

    void setForce(const dk::Vec2& force) { force_ = force; }
    const dk::Vec2& getForce() const { return force_; }
    const XJForceModel& getDefinition() const { return definition_; }
    const XJShapeModel& getShape() const { return shape_; }
    const dk::Vec2& getPosition() const { return position_; }
    const std::string& getKey() const { return key_; }
    b2Body* getBody() const { return body_; }
    b2Fixture* getFixture() const { return fixture_; }
    XJBodyUserData* getBodyUserData() { return &userData_; }

private:
    dk::Vec2 position_;
    std::string key_;
    XJBodyUserData userData_;
    std::list<b2Body*> bodies_;
    b2Body* body_ = nullptr;  // the world's
    b2Fixture* fixture_ = nullptr;  // the world's
    XJShapeModel shape_;
    std::shared_ptr<b2Shape> b2shape_;
    XJForceModel definition_;
    dk::Vec2 force_;
};
