#pragma once
// A segment the ball crosses ("SBasketS01", "SBasketS02", "SForbidden" ...): a sensor edge whose
// body XJUtilities::createSensorBody makes.
#include <string>

#include "engine/core/math/Vec2.h"
#include "game/match/world/XJBodyUserData.h"

class b2Body;

class XJWorldSensor {
public:
    XJWorldSensor();
    XJWorldSensor(const XJWorldSensor&) = delete;
    XJWorldSensor& operator=(const XJWorldSensor&) = delete;

    // Points of the scene.
    void setStart(const dk::Vec2& p) { start_ = p; }
    void setEnd(const dk::Vec2& p) { end_ = p; }
    const dk::Vec2& getStart() const { return start_; }
    const dk::Vec2& getEnd() const { return end_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }

    void setBody(b2Body* body) { body_ = body; }
    b2Body* getBody() const { return body_; }
    XJBodyUserData* getBodyUserData() { return &userData_; }

private:
    dk::Vec2 start_;
    dk::Vec2 end_;
    XJBodyUserData userData_;
    std::string name_;
    b2Body* body_ = nullptr;  // the world's
};
