/*
 * Builds and keeps the basket net as Box2D bodies and joints. init checks the world and ptm,
 * creates a drawing node when it can, lays out the nodes with nodePosition, and links each node to
 * the node below and to its diagonal neighbours with soft distance joints. update redraws the kept
 * joints each frame from the body positions. Forces given the net's dynamic bodies are remembered
 * weakly, so destroy and the destructor can take those bodies out again.
 */
#include "game/match/world/XJNet.h"

#include <box2d/box2d.h>

#include <cfloat>
#include <new>

#include "engine/core/base/Log.h"
#include "engine/scene/DrawNode.h"
#include "game/match/world/XJCollisionFilter.h"
#include "game/match/world/XJWorldForce.h"

namespace {

// With kColumns 6, columns 0 and 5 are the sides.
bool isSide(int column) { return column == 0 || column == XJNet::kColumns - 1; }

}  // namespace

// Gives null when allocation or the base node's init fails.
dk::RefPtr<XJNet> XJNet::create() {
    auto net = dk::RefPtr<XJNet>::adopt(new (std::nothrow) XJNet());
    if (!net || !net->dk::Node::init()) return nullptr;
    return net;
}

// Takes the bodies out of any forces still alive, so none of them keeps bodies of this net.
XJNet::~XJNet() { dropFromForces(); }

// Each row sits 7 points lower and 2.5 further right than the one above, and its span of 63
// shrinks by 6.25 per row, so the net tapers. Example: row 2, column 3 is at x = origin.x - 15 + 5
// + 3 * 50.5 / 6 = origin.x + 15.25, y = origin.y - 14.
dk::Vec2 XJNet::nodePosition(const dk::Vec2& origin, int row, int column) {
    const float i = static_cast<float>(row);
    const float j = static_cast<float>(column);
    return dk::Vec2(origin.x - 15.0f + 2.5f * i + j * (63.0f - 6.25f * i) / 6.0f, origin.y - 7.0f * i);
}

bool XJNet::init(const dk::Vec2& origin, b2World* world, int ptm) {
    // A second call on a net that is already built is refused, so the lattice is created once.
    if (!world || ptm < 1 || !rows_.empty()) {
        dk::log("XJNet: no net built (world %p, ptm %d, built before %d)", static_cast<void*>(world), ptm,
                rows_.empty() ? 0 : 1);
        return false;
    }
    world_ = world;
    ptm_ = ptm;
    setName(kName);
    lineRadius_ = 0.7f;
    if (dk::DrawNode* drawing = dk::DrawNode::create(2.0f)) {
        addChild(drawing);
        drawNode_ = drawing;
    } else {
        dk::log("XJNet: no drawing; the net hangs unseen");
    }

    // Rows are filled top to bottom and left to right, the order getRows reports.
    rows_.assign(kRows, {});
    for (int i = 0; i < kRows; ++i) {
        for (int j = 0; j < kColumns; ++j) rows_[i].push_back(createNode(nodePosition(origin, i, j), i, j));
    }
    // Every node gets a vertical joint to the one below, kept for drawing only in the side
    // columns. Except in the last column, it also gets two crossing diagonals, which are all
    // drawn. For 6 x 6 that makes 30 verticals, 10 of them drawn, and 50 diagonals.
    for (int r = 0; r + 1 < kRows; ++r) {
        for (int k = 0; k < kColumns; ++k) {
            b2Joint* down = createJoint(rows_[r][k], rows_[r + 1][k]);
            if (isSide(k)) drawnJoints_.push_back(down);
            if (k + 1 < kColumns) {
                drawnJoints_.push_back(createJoint(rows_[r][k], rows_[r + 1][k + 1]));
                drawnJoints_.push_back(createJoint(rows_[r][k + 1], rows_[r + 1][k]));
            }
        }
    }
    return true;
}

// Row 0 is kinematic, so it holds the net at the rim while the lower rows hang. Side nodes get a
// 2.5-point radius and the others 0.5, both divided by ptm to give metres.
b2Body* XJNet::createNode(const dk::Vec2& point, int row, int column) {
    const float p = static_cast<float>(ptm_);
    const bool solid = row > 0 && isSide(column);
    XJBodyUserData* data = nullptr;
    if (solid) {
        // The record lives in sideData_, so the address Box2D stores stays valid for the net's
        // lifetime.
        sideData_.push_back(std::make_unique<XJBodyUserData>(XJBodyUserData{XJBodyUserData::kindNet, this}));
        data = sideData_.back().get();
    }

    b2BodyDef def;
    def.type = row == 0 ? b2_kinematicBody : b2_dynamicBody;
    def.position.Set(point.x / p, point.y / p);
    def.fixedRotation = true;
    def.allowSleep = true;
    def.awake = true;
    def.enabled = true;
    def.gravityScale = 1.0f;
    if (data) def.userData.pointer = data->pointer();
    b2Body* body = world_->CreateBody(&def);

    b2CircleShape circle;
    circle.m_radius = (isSide(column) ? 2.5f : 0.5f) / p;
    b2FixtureDef fixture;
    fixture.shape = &circle;
    fixture.friction = 0.1f;
    fixture.restitution = 0.2f;
    fixture.density = 60.0f;
    fixture.isSensor = !solid;
    fixture.filter.categoryBits = XJCollisionFilter::netNode().category;
    fixture.filter.maskBits = XJCollisionFilter::netNode().mask;
    fixture.filter.groupIndex = 0;
    if (data) fixture.userData.pointer = data->pointer();
    body->CreateFixture(&fixture);
    return body;
}

b2Joint* XJNet::createJoint(b2Body* a, b2Body* b) {
    b2DistanceJointDef def;
    def.Initialize(a, b, a->GetWorldCenter(), b->GetWorldCenter());
    // Initialize pins min and max to the rest length, which makes the joint rigid: apart, the
    // spring alone holds the strand, as a soft joint.
    def.minLength = 0.0f;
    def.maxLength = FLT_MAX;
    // b2LinearStiffness turns kFrequencyHz and kDampingRatio into stiffness and damping from the
    // masses of the two bodies.
    b2LinearStiffness(def.stiffness, def.damping, kFrequencyHz, kDampingRatio, a, b);
    def.collideConnected = false;
    return world_->CreateJoint(&def);
}

// Body positions are in metres, so multiplying by ptm gives points. With ptm 32, a body at (2, 3)
// is drawn at (64, 96).
void XJNet::update(float /*dt*/) {
    if (!drawNode_) return;
    drawNode_->clear();
    const float p = static_cast<float>(ptm_);
    const dk::Color4F white(1.0f, 1.0f, 1.0f, 1.0f);
    for (b2Joint* joint : drawnJoints_) {
        const b2Vec2 a = joint->GetBodyA()->GetPosition();
        const b2Vec2 b = joint->GetBodyB()->GetPosition();
        drawNode_->drawSegment(dk::Vec2(a.x * p, a.y * p), dk::Vec2(b.x * p, b.y * p), lineRadius_, white);
    }
}

// Row 0 is skipped because it is kinematic, which leaves 30 bodies for 6 x 6.
std::vector<b2Body*> XJNet::getDynamicBodies() const {
    std::vector<b2Body*> bodies;
    for (std::size_t i = 1; i < rows_.size(); ++i) bodies.insert(bodies.end(), rows_[i].begin(), rows_[i].end());
    return bodies;
}

// A null force is ignored and not remembered; adding the same force twice remembers it twice.
void XJNet::addDynamicBodiesTo(const std::shared_ptr<XJWorldForce>& force) {
    if (!force) return;
    for (b2Body* body : getDynamicBodies()) force->addBody(body);
    forces_.push_back(force);
}

void XJNet::dropFromForces() {
    // The bodies may already be gone with the world: only their addresses are compared.
    const std::vector<b2Body*> bodies = getDynamicBodies();
    for (auto& weak : forces_) {
        if (auto force = weak.lock()) {
            for (b2Body* body : bodies) force->removeBody(body);
        }
    }
    forces_.clear();
}

// The forces are cleared before rows_, because getDynamicBodies reads the rows. With drawnJoints_
// empty, later updates only clear the drawing.
void XJNet::destroy() {
    if (drawNode_) drawNode_->clear();
    dropFromForces();
    rows_.clear();
    drawnJoints_.clear();
}
