#pragma once
// A play object in the balls' way: a wall, spring, bomb, portal or block of the field layout, or a
// meteorite of the meteor challenge. A node with one main sprite and, by kind, a particle effect or
// a glow, tied to one kinematic body. It stands (and may spin), drifts across the screen and starts
// again once it has left it, or moves back and forth along an eased path. What a ball's touch does
// is the contact rules' business; this is the obstacle's own side.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/base/RefPtr.h"
#include "engine/core/math/Size.h"
#include "engine/core/math/Vec2.h"
#include "engine/scene/Node.h"
#include "game/match/model/XJObstacleModel.h"
#include "game/match/world/XJBodyUserData.h"

class b2Body;
class b2Fixture;
class b2Shape;
class b2World;
class XJGameContext;
class XJSoundManager;

namespace dk {
class ParticleSystem;
class Sprite;
}

class XJObstacle : public dk::Node {
public:
    using Kind = XJObstacleModel::Kind;
    using PortalRole = XJObstacleModel::PortalRole;
    using enum XJObstacleModel::Kind;
    using enum XJObstacleModel::PortalRole;

    static constexpr const char* kMeteorTrail = "d_meteor2.plist";
    static constexpr const char* kExplosion = "d_explosion.plist";
    static constexpr const char* kGlowFrame = "teleportGlow.png";
    static constexpr const char* kBombSound = "bomb";
    static constexpr const char* kShakeEvent = "GAMEPLAY_SHAKE_SCREEN";

    // A new obstacle holding its maker's reference (not autoreleased): the match registry holds
    // obstacles this way.
    static dk::RefPtr<XJObstacle> create();
    ~XJObstacle() override;

    using dk::Node::init;
    // Builds the node from the model (its start point already in world points); false only when
    // the node's own init fails or there is no context.
    virtual bool init(std::shared_ptr<XJGameContext> context, const XJObstacleModel& model);

    // The kinematic body and its fixture in the world, then reset. Null (logged, no body) when the
    // shape record yields no Box2D shape.
    b2Body* createBody(b2World* world);
    // Before the world goes: the motion, the delayed start and the frame update stop, and the
    // obstacle forgets its body and fixture. The node may stay on screen; it no longer moves.
    void releaseBody();
    // Back at the start; a moving obstacle is active at once, the others after `dl` seconds.
    void reset();
    // After a physics step, for the obstacle's awake body.
    void syncFromBody(b2Body* body, float ptm);
    // A moving obstacle's body follows its node.
    void update(float dt) override;
    // After the physics step, for an obstacle the contact rules queued: a hit obstacle is retired,
    // and a bomb explodes once; a bomb that already went off is left alone.
    void processHit();
    void setBodyActive(bool active);
    // The portal's flash after `delay` seconds; a flash started during another runs alongside it.
    void showGlowAnimation(float delay);

    // The contact rules read these and mark a touched bomb.
    int getKind() const { return model_.kind; }
    float getImpulse() const { return model_.impulse; }
    int getPortalRole() const { return model_.portalRole; }
    const std::string& getKey() const { return model_.key; }
    const std::string& getPortalTarget() const { return model_.portalTarget; }
    bool isHit() const { return hit_; }
    void setHit(bool hit) { hit_ = hit; }
    bool hasExploded() const { return exploded_; }

    const XJObstacleModel& getModel() const { return model_; }
    b2Body* getBody() const { return body_; }
    b2Fixture* getFixture() const { return fixture_; }
    XJBodyUserData* getBodyUserData() { return &userData_; }
    dk::Sprite* getMainSprite() const { return mainSprite_; }
    const std::vector<dk::Sprite*>& getSprites() const { return sprites_; }
    dk::ParticleSystem* getParticles() const { return particles_.get(); }
    dk::Sprite* getGlowSprite() const { return glowSprite_; }
    const dk::Vec2& getDriftVelocity() const { return driftVelocity_; }

    // The sound manager the bomb plays through; the shared one unless a test gives another.
    void setSoundManager(XJSoundManager* sound) { sound_ = sound; }

protected:
    XJObstacle();

private:
    void initMotion();
    void activate();
    // The effect from "particles/" + file, stopped and hidden; on `parent` at its centre, else
    // beside the main sprite on this node.
    void loadEffect(const std::string& file, dk::Sprite* parent);
    dk::Vec2 startInNode() const;

    std::shared_ptr<XJGameContext> context_;
    XJObstacleModel model_;
    std::shared_ptr<b2Shape> shape_;
    b2Body* body_ = nullptr;  // the world's
    b2Fixture* fixture_ = nullptr;  // the world's
    int ptm_ = 0;
    std::vector<dk::Sprite*> sprites_;
    XJBodyUserData userData_;
    dk::Size visibleSize_;
    dk::Vec2 driftVelocity_;
    dk::Sprite* mainSprite_ = nullptr;
    dk::RefPtr<dk::ParticleSystem> particles_;
    dk::Sprite* glowSprite_ = nullptr;
    bool hit_ = false;
    bool exploded_ = false;
    bool updateScheduled_ = false;
    XJSoundManager* sound_ = nullptr;
};
