#pragma once
// The basket's net: a lattice of 6 x 6 small circle bodies under the hoop joined by springy
// distance joints, redrawn every frame as white segments between the joined bodies. The top row
// hangs fixed at the rim; the outer columns of the lower rows are solid and report contacts (kind
// 8), the other nodes are sensors the ball passes through. The bodies and joints belong to the
// physics world; the net keeps only pointers.
#include <memory>
#include <vector>

#include "engine/core/base/RefPtr.h"
#include "engine/core/math/Vec2.h"
#include "engine/scene/Node.h"
#include "game/match/world/XJBodyUserData.h"

class b2Body;
class b2Joint;
class b2World;
class XJGameContext;
class XJGameController;
class XJWorldForce;

namespace dk {
class DrawNode;
}

class XJNet : public dk::Node {
public:
    static constexpr int kRows = 6;
    static constexpr int kColumns = 6;
    static constexpr const char* kName = "SNet";
    // The springs of the strands.
    static constexpr float kFrequencyHz = 10.0f;
    static constexpr float kDampingRatio = 0.1f;

    // A new net holding its maker's reference (not autoreleased): the controller owns its net this
    // way; its layer retains it too.
    static dk::RefPtr<XJNet> create();
    ~XJNet() override;

    using dk::Node::init;
    // Builds the lattice hanging from `origin` (world points: the hoop's position times ptm) and the
    // drawing. False, with nothing built, without a world, with a ptm below 1, or when already built.
    bool init(const dk::Vec2& origin, b2World* world, int ptm);
    // Redraws the drawn joints; nothing without a drawing or after destroy.
    void update(float dt) override;
    // Clears the drawing, takes the net's bodies out of every force they were given to and forgets
    // the rows and joints. The bodies and joints themselves go with the world.
    void destroy();

    // Puts every dynamic node into the force's body list (the storm's wind blows the net). The net
    // remembers the force, so destroy can take the bodies out again: a force never keeps pointers
    // to bodies of a net that is gone.
    void addDynamicBodiesTo(const std::shared_ptr<XJWorldForce>& force);
    // Every dynamic node, row by row.
    std::vector<b2Body*> getDynamicBodies() const;

    void setContext(std::shared_ptr<XJGameContext> context) { context_ = std::move(context); }
    std::shared_ptr<XJGameContext> getContext() const { return context_; }
    void setController(XJGameController* controller) { controller_ = controller; }
    XJGameController* getController() const { return controller_; }

    // Row 0 at the top; left to right within a row.
    const std::vector<std::vector<b2Body*>>& getRows() const { return rows_; }
    const std::vector<b2Joint*>& getDrawnJoints() const { return drawnJoints_; }
    int getPtm() const { return ptm_; }
    float getLineRadius() const { return lineRadius_; }
    dk::DrawNode* getDrawNode() const { return drawNode_; }

    // Where node (row, column) of a net hanging from `origin` starts, in world points.
    static dk::Vec2 nodePosition(const dk::Vec2& origin, int row, int column);

protected:
    XJNet() = default;

private:
    b2Body* createNode(const dk::Vec2& point, int row, int column);
    b2Joint* createJoint(b2Body* a, b2Body* b);
    void dropFromForces();

    std::shared_ptr<XJGameContext> context_;
    XJGameController* controller_ = nullptr;  // not retained
    std::vector<std::vector<b2Body*>> rows_;
    std::vector<b2Joint*> drawnJoints_;
    b2World* world_ = nullptr;  // not owned
    int ptm_ = 0;
    float lineRadius_ = 2.0f;
    dk::DrawNode* drawNode_ = nullptr;  // a child
    // One record per solid side node; Box2D holds their addresses.
    std::vector<std::unique_ptr<XJBodyUserData>> sideData_;
    std::vector<std::weak_ptr<XJWorldForce>> forces_;
};
