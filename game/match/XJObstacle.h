#pragma once
// Least stand-in for an obstacle: built from its model with its kinematic body, and the portal
// fields the teleport controller reads. Sprites, motion, effects and the glow come with the real
// obstacle.
#include <memory>
#include <string>

#include "engine/scene/Node.h"
#include "game/match/XJBodyUserData.h"
#include "game/match/XJObstacleModel.h"

class b2Body;
class b2World;
class XJGameContext;

class XJObstacle : public dk::Node {
public:
    // A new obstacle, not autoreleased, held by a shared pointer that gives up the node's reference.
    static std::shared_ptr<XJObstacle> create();

    using dk::Node::init;
    // Keeps the context and a copy of the model (its start point in world points).
    virtual bool init(std::shared_ptr<XJGameContext> context, const XJObstacleModel& model);
    // The kinematic body at the start point with the model's circle (category 22, mask 6).
    b2Body* createBody(b2World* world);
    // The portal flash after `delay` seconds.
    void showGlowAnimation(float delay) { (void)delay; }

    int getKind() const { return model_.kind; }
    float getImpulse() const { return model_.impulse; }
    int getPortalRole() const { return model_.portalRole; }
    const std::string& getKey() const { return model_.key; }
    const std::string& getPortalTarget() const { return model_.portalTarget; }
    b2Body* getBody() const { return body_; }

protected:
    XJObstacle() = default;

private:
    std::shared_ptr<XJGameContext> context_;
    XJObstacleModel model_;
    XJBodyUserData userData_;
    b2Body* body_ = nullptr;  // the world's
};
