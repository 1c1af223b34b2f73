#pragma once
// Least stand-in for an obstacle: the portal fields the teleport controller reads and the glow it
// starts. Creation, bodies, motion and effects come with the real obstacle.
#include <string>

#include "engine/scene/Node.h"

class b2Body;

class XJObstacle : public dk::Node {
public:
    const std::string& getKey() const { return key_; }
    const std::string& getPortalTarget() const { return portalTarget_; }
    int getKind() const { return kind_; }
    int getPortalRole() const { return portalRole_; }
    float getImpulse() const { return impulse_; }
    b2Body* getBody() const { return body_; }
    // The portal flash after `delay` seconds.
    void showGlowAnimation(float delay) { (void)delay; }

protected:
    std::string key_;
    std::string portalTarget_;
    int kind_ = 0;
    int portalRole_ = 0;
    float impulse_ = 0.0f;
    b2Body* body_ = nullptr;
};
