#pragma once
// A scene node that owns one dynamic Box2D body with a single fixture built from a body model, and
// the sprites that turn with that body. The node itself never rotates; only its turning sprites do.
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "game/match/world/XJBodyUserData.h"

class b2Body;
class b2Fixture;
class b2Shape;
class b2World;
class XJGameContext;
struct XJBodyModel;

namespace dk {
class Sprite;
}

class XJBody : public dk::Node {
public:
    XJBody();
    ~XJBody() override;

    using dk::Node::init;
    // Stores both; ptm = the context's points per metre truncated; anchor (0.5, 0.5); the model's
    // scale. False without a context or model, or when the node's own init fails.
    virtual bool init(std::shared_ptr<XJGameContext> context, std::shared_ptr<XJBodyModel> model);
    // Enables or disables the body (outside the physics step only) and shows or hides the node.
    // Disabling also puts the body to sleep with no velocity, force or torque; enabling wakes it.
    virtual void setActive(bool active);
    // The same for any body, without a node: false, and nothing changed, inside the physics step.
    static bool setBodyEnabled(b2Body* body, bool enabled);

    // The dynamic body at the model's position / ptm with one fixture of the model's shape,
    // category 1 and mask 0xFFFF until the owner sets its filter. Null, logged, and no body made
    // when the model's shape yields no Box2D shape (or there is no world).
    b2Body* createBody(b2World* world);

    // A sprite of the named sheet frame, centred, added as a child that turns with the body. A
    // frame that is not loaded is logged and stands as an empty sprite, so the body keeps its
    // structure; null only when no sprite can be made.
    dk::Sprite* addSprite(const std::string& frameName);
    const std::vector<dk::Sprite*>& getTurningSprites() const { return turningSprites_; }

    // Node position = body position x ptm minus the visible origin; each turning sprite's rotation
    // = -(body angle) in degrees.
    void syncFromBody(b2Body* body, float ptm);

    // The body model's key ("ball" for balls).
    const std::string& getName() const override;

    b2Body* getBody() const { return body_; }
    b2Fixture* getFixture() const { return fixture_; }
    int getPtm() const { return ptm_; }
    std::shared_ptr<XJGameContext> getContext() const { return context_; }
    std::shared_ptr<XJBodyModel> getBodyModel() const { return bodyModel_; }
    XJBodyUserData* getBodyUserData() { return &userData_; }
    void setNumber(int number) { number_ = number; }
    int getNumber() const { return number_; }

protected:
    std::shared_ptr<XJGameContext> context_;
    std::shared_ptr<XJBodyModel> bodyModel_;
    std::shared_ptr<b2Shape> shape_;
    b2Fixture* fixture_ = nullptr;  // the world's
    int ptm_ = 113;
    std::vector<dk::Sprite*> turningSprites_;  // children; not retained beyond that
    int number_ = 0;
    XJBodyUserData userData_;
    b2Body* body_ = nullptr;  // the world's
};
