#pragma once
// One segment of a field's outline (ground, backboard, rim), as a static Box2D edge body.
#include <string>

#include "engine/core/math/Vec2.h"
#include "game/match/world/XJBodyUserData.h"

class b2Body;
class b2Fixture;
class b2World;

class XJWorldEdge {
public:
    XJWorldEdge();
    // Box2D holds the address of the embedded user data: the record must not move.
    XJWorldEdge(const XJWorldEdge&) = delete;
    XJWorldEdge& operator=(const XJWorldEdge&) = delete;

    // Points of the scene (layout point plus the visible origin).
    void setStart(const dk::Vec2& p) { start_ = p; }
    void setEnd(const dk::Vec2& p) { end_ = p; }
    const dk::Vec2& getStart() const { return start_; }
    const dk::Vec2& getEnd() const { return end_; }
    // Carried from the layout, not used by the body.
    void setLeft(bool l) { left_ = l; }
    void setRight(bool r) { right_ = r; }
    bool getLeft() const { return left_; }
    bool getRight() const { return right_; }
    void setRestitution(float r) { restitution_ = r; }
    void setFriction(float f) { friction_ = f; }
    float getRestitution() const { return restitution_; }
    float getFriction() const { return friction_; }
    void setKey(const std::string& key) { key_ = key; }
    const std::string& getKey() const { return key_; }

    // A static body at the world origin with one two-sided edge from start / ptm to end / ptm.
    // Null when there is no world or ptm is not positive.
    b2Fixture* createBody(b2World* world, float ptm);
    b2Body* getBody() const { return body_; }
    XJBodyUserData* getBodyUserData() { return &userData_; }

private:
    dk::Vec2 start_;
    dk::Vec2 end_;
    XJBodyUserData userData_;
    bool left_ = false;
    bool right_ = false;
    float restitution_ = 0.0f;
    float friction_ = 0.0f;
    std::string key_;
    b2Body* body_ = nullptr;  // the world's
};
