/*
 * Checks how a node turns position, anchor, rotation, scale, skew and extra matrices into its
 * node-to-parent, world and inverse transforms, and how opacity and colour pass from parent to
 * child. Nodes come from create() and are autoreleased, and the SceneGraphTest fixture resets the
 * visiting camera, the recorded draws and the pool after each test. mapPoint checks single points
 * and expectMatNear checks whole matrices. Normalized positions take effect during visit(), so
 * those tests call it before reading back.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Director.h"
#include "engine/core/math/MathBase.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Node.h"
#include "tests/engine/scene/NodeTestSupport.h"

namespace dk::test {
namespace {

class NodeTransform : public SceneGraphTest {};

// Treats p as a point on z = 0 with w = 1, so the matrix's translation column applies, then drops
// z.
Vec2 mapPoint(const Mat4& m, Vec2 p) {
    Vec3 out;
    m.transformVector(p.x, p.y, 0, 1, &out);
    return {out.x, out.y};
}

// Compares all sixteen elements and names the index that fails.
void expectMatNear(const Mat4& a, const Mat4& b, float tol = 1e-4f) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], tol) << "element " << i;
}

// Anchor (0.5, 0.5) of 100 x 50 is (50, 25), and the translation is position minus anchor: (10 -
// 50, 20 - 25) = (-40, -5). With the anchor ignored, the translation is the plain position (10,
// 20).
TEST_F(NodeTransform, AnchorShiftsTheTranslationUnlessIgnored) {
    Node* node = Node::create();
    node->setPosition(10, 20);
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    node->setContentSize(Size(100, 50));
    EXPECT_EQ(node->getAnchorPointInPoints(), Vec2(50, 25));
    const Mat4& m = node->getNodeToParentTransform();
    EXPECT_FLOAT_EQ(m.m[12], -40);
    EXPECT_FLOAT_EQ(m.m[13], -5);
    EXPECT_FLOAT_EQ(m.m[14], 0);

    node->setPositionIgnoresAnchor(true);
    const Mat4& ignoring = node->getNodeToParentTransform();
    EXPECT_FLOAT_EQ(ignoring.m[12], 10);
    EXPECT_FLOAT_EQ(ignoring.m[13], 20);
    EXPECT_FLOAT_EQ(ignoring.m[14], 0);
}

// Rotation 90 sends the x axis (1, 0) to (0, -1), which is a clockwise turn with y up. setRotation
// sets the X and Y axis angles together.
TEST_F(NodeTransform, PositiveRotationTurnsClockwise) {
    Node* node = Node::create();
    node->setRotation(90);
    const Vec2 x = mapPoint(node->getNodeToParentTransform(), {1, 0});
    EXPECT_NEAR(x.x, 0, 1e-6f);
    EXPECT_NEAR(x.y, -1, 1e-6f);
    EXPECT_EQ(node->getRotation(), 90);
    EXPECT_EQ(node->getAxisRotationY(), 90);
}

// getRotation reports the X axis angle, so it reads 30 here. With X and Y turned by different
// amounts the matrix is a shear that the quaternion does not hold, so the quaternion stays the
// identity.
TEST_F(NodeTransform, AxisRotationShearsAndLeavesTheQuaternionToXAndY) {
    Node* node = Node::create();
    node->setAxisRotationX(30);
    EXPECT_EQ(node->getRotation(), 30);
    EXPECT_EQ(node->getAxisRotationY(), 0);
    const Quaternion q = node->getRotationQuaternion();
    EXPECT_EQ(q.z, 0);  // a shear contributes nothing
    EXPECT_EQ(q.x, 0);
    EXPECT_EQ(q.y, 0);
    EXPECT_EQ(q.w, 1);
    // Turned by different angles, the two axes are no longer perpendicular.
    const Mat4& m = node->getNodeToParentTransform();
    // Dot product of the x and y axis columns. With one axis turned 30 degrees they meet at 60 or
    // 120 degrees, so |dot| = cos 60 = sin 30 = 0.5.
    const float dot = m.m[0] * m.m[4] + m.m[1] * m.m[5];
    EXPECT_NEAR(std::fabs(dot), std::sin(30 * DEG_TO_RAD), 1e-5f);

    node->setRotationQuaternion(Quaternion());
    node->setRotation3D(Vec3(20, 0, 0));
    EXPECT_NE(node->getRotationQuaternion().x, 0);
    EXPECT_EQ(node->getRotationQuaternion().z, 0);
}

// A Z-only rotation3D reads back unchanged. Setting the quaternion of a node turned 45 about Z
// replaces the earlier 10 and 20 degree X and Y angles: both axis angles become 45 and the matrix
// equals the reference's.
TEST_F(NodeTransform, RotationAnglesAndQuaternionRoundTrip) {
    Node* node = Node::create();
    node->setRotation3D(Vec3(0, 0, 45));
    EXPECT_EQ(node->getRotation3D(), Vec3(0, 0, 45));

    Node* reference = Node::create();
    reference->setRotation(45);
    node->setRotation3D(Vec3(10, 20, 0));
    node->setRotationQuaternion(reference->getRotationQuaternion());
    EXPECT_NEAR(node->getAxisRotationX(), 45, 1e-4f);
    EXPECT_NEAR(node->getAxisRotationY(), 45, 1e-4f);
    EXPECT_NEAR(node->getRotation3D().x, 0, 1e-4f);
    EXPECT_NEAR(node->getRotation3D().y, 0, 1e-4f);
    expectMatNear(node->getNodeToParentTransform(), reference->getNodeToParentTransform());
}

TEST_F(NodeTransform, ScaleAndSkew) {
    Node* node = Node::create();
    node->setScale(2, 3);
    EXPECT_EQ(mapPoint(node->getNodeToParentTransform(), {1, 1}), Vec2(2, 3));
    node->setScale(1);
    node->setSkewX(45);
    const Vec2 p = mapPoint(node->getNodeToParentTransform(), {0, 1});
    EXPECT_NEAR(p.x, 1, 1e-5f);  // x shifted by tan(45) per unit of y
    EXPECT_NEAR(p.y, 1, 1e-5f);
}

// The fraction is applied during visit(): (0.5, 0.5) of 200 x 100 is (100, 50), and of 400 x 300
// it is (200, 150). After setPosition, a resize leaves the child where it was put.
TEST_F(NodeTransform, NormalizedPositionFollowsTheParentSize) {
    Node* parent = Node::create();
    parent->setContentSize(Size(200, 100));
    Node* child = Node::create();
    parent->addChild(child);
    child->setNormalizedPosition(Vec2(0.5f, 0.5f));
    parent->visit();
    EXPECT_EQ(child->getPosition(), Vec2(100, 50));

    parent->setContentSize(Size(400, 300));
    parent->visit();
    EXPECT_EQ(child->getPosition(), Vec2(200, 150));

    child->setPosition(1, 2);  // switches the normalized position off
    parent->setContentSize(Size(10, 10));
    parent->visit();
    EXPECT_EQ(child->getPosition(), Vec2(1, 2));
}

TEST_F(NodeTransform, NormalizedPositionWithoutParentIsSkipped) {
    Node* root = Node::create();
    root->setPosition(3, 4);
    root->setNormalizedPosition(Vec2(0.5f, 0.5f));
    root->visit();  // nothing to be a fraction of: no crash, position kept
    EXPECT_EQ(root->getPosition(), Vec2(3, 4));

    // Once it has a parent, the pending step runs.
    Node* parent = Node::create();
    parent->setContentSize(Size(20, 40));
    parent->addChild(root);
    parent->visit();
    EXPECT_EQ(root->getPosition(), Vec2(10, 20));
}

// Turned 45 degrees clockwise, the corners (0, 0), (100, 0), (0, 100) and (100, 100) land at about
// (0, 0), (70.7, -70.7), (70.7, 70.7) and (141.4, 0). So the box spans x 0 to 141.4 and y -70.7 to
// 70.7.
TEST_F(NodeTransform, BoundingBoxOfATurnedNode) {
    Node* node = Node::create();
    node->setContentSize(Size(100, 100));
    node->setRotation(45);
    const Rect box = node->getBoundingBox();
    const float half = 100 * std::sqrt(0.5f);
    EXPECT_NEAR(box.origin.x, 0, 1e-3f);
    EXPECT_NEAR(box.origin.y, -half, 1e-3f);
    EXPECT_NEAR(box.size.width, 2 * half, 1e-3f);
    EXPECT_NEAR(box.size.height, 2 * half, 1e-3f);
}

TEST_F(NodeTransform, ExtraTransformSetAndRemovedRestoresTheMatrix) {
    Node* node = Node::create();
    node->setPosition(5, 6);
    node->setRotation(30);
    const Mat4 own = node->getNodeToParentTransform();

    Mat4 extra;
    Mat4::createTranslation(100, 0, 0, &extra);
    node->setAdditionalTransform(&extra);
    expectMatNear(node->getNodeToParentTransform(), own * extra);
    // A property change while the extra transform is on is folded in under it.
    node->setPosition(7, 8);
    Node* plain = Node::create();
    plain->setPosition(7, 8);
    plain->setRotation(30);
    expectMatNear(node->getNodeToParentTransform(), plain->getNodeToParentTransform() * extra);

    node->setAdditionalTransform(nullptr);
    expectMatNear(node->getNodeToParentTransform(), plain->getNodeToParentTransform());
    node->setPosition(5, 6);
    expectMatNear(node->getNodeToParentTransform(), own);
}

// The forced matrix comes back exactly (tolerance 0), and its inverse backs
// getParentToNodeTransform. The next property change rebuilds the matrix from the properties, so
// the translation becomes the new x of 1.
TEST_F(NodeTransform, SetNodeToParentTransformOverridesUntilAPropertyChanges) {
    Node* node = Node::create();
    Mat4 m;
    Mat4::createTranslation(9, 9, 0, &m);
    node->setNodeToParentTransform(m);
    expectMatNear(node->getNodeToParentTransform(), m, 0);
    expectMatNear(node->getParentToNodeTransform(), m.getInversed());
    node->setPosition(1, 0);
    EXPECT_FLOAT_EQ(node->getNodeToParentTransform().m[12], 1);
}

// Leaf origin (1, 1) in mid scales to (2, 2), adds mid's (0, 10) to give (2, 12), then adds root's
// (100, 0) to give (102, 12).
TEST_F(NodeTransform, WorldTransformsAndPointConversion) {
    Node* root = Node::create();
    Node* mid = Node::create();
    Node* leaf = Node::create();
    root->addChild(mid);
    mid->addChild(leaf);
    root->setPosition(100, 0);
    mid->setScale(2);
    mid->setPosition(0, 10);
    leaf->setPosition(1, 1);

    const Vec2 world = leaf->convertNodeToWorld(Vec2(0, 0));
    EXPECT_EQ(world, Vec2(102, 12));
    const Vec2 back = leaf->convertWorldToNode(world);
    EXPECT_NEAR(back.x, 0, 1e-5f);
    EXPECT_NEAR(back.y, 0, 1e-5f);

    // Up to an ancestor stops below it; affine forms agree with the matrices.
    EXPECT_EQ(mapPoint(leaf->getNodeToParentTransform(root), {0, 0}), Vec2(2, 12));
    // The affine form carries the same numbers: a = 2 from mid's scale and translation (102, 12).
    // Its inverse maps x to (x - 102) / 2, so tx = -51.
    const AffineTransform a = leaf->getNodeToWorldAffineTransform();
    EXPECT_FLOAT_EQ(a.tx, 102);
    EXPECT_FLOAT_EQ(a.ty, 12);
    EXPECT_FLOAT_EQ(a.a, 2);
    const AffineTransform inv = leaf->getWorldToNodeAffineTransform();
    EXPECT_NEAR(inv.tx, -51, 1e-4f);
    expectMatNear(leaf->getNodeToParentTransform(root),
                  mid->getNodeToParentTransform() * leaf->getNodeToParentTransform());
}

struct OpacityCase {
    std::uint8_t own;
    std::uint8_t parentDisplayed;
    std::uint8_t expected;
};

// The rows follow own × parent / 255 rounded down: 128 × 128 / 255 = 64.25 gives 64, 200 × 100 /
// 255 = 78.4 gives 78, and a 0 on either side gives 0.
TEST_F(NodeTransform, CascadedOpacity) {
    const OpacityCase cases[] = {
        {128, 128, 64}, {255, 255, 255}, {0, 77, 0}, {0, 255, 0}, {200, 100, 78}, {255, 0, 0},
    };
    for (const OpacityCase& c : cases) {
        Node* parent = Node::create();
        parent->setOpacityCascading(true);
        parent->setOpacity(c.parentDisplayed);
        Node* child = Node::create();
        child->setOpacity(c.own);
        parent->addChild(child);  // adding refreshes the cascade
        EXPECT_EQ(child->getDisplayedOpacity(), c.expected) << int(c.own) << " under " << int(c.parentDisplayed);
    }
}

TEST_F(NodeTransform, CascadeTurnedOff) {
    Node* grandparent = Node::create();
    grandparent->setOpacityCascading(true);
    grandparent->setColorCascading(true);
    grandparent->setOpacity(100);
    grandparent->setColor(Color3B(255, 128, 0));
    Node* parent = Node::create();
    parent->setOpacityCascading(true);
    parent->setColorCascading(true);
    parent->setOpacity(200);
    parent->setColor(Color3B(128, 128, 128));
    Node* child = Node::create();
    child->setOpacity(255);
    grandparent->addChild(parent);
    parent->addChild(child);
    EXPECT_EQ(parent->getDisplayedOpacity(), 78);  // 200 * 100 / 255
    EXPECT_EQ(child->getDisplayedOpacity(), 78);
    // Colour multiplies per channel the same way: (128, 128, 128) under (255, 128, 0) gives (128,
    // 64, 0), where 128 × 128 / 255 = 64.25 becomes 64. The white child shows its parent's values
    // unchanged.
    EXPECT_EQ(parent->getDisplayedColor(), Color3B(128, 64, 0));
    EXPECT_EQ(child->getDisplayedColor(), Color3B(128, 64, 0));

    parent->setOpacityCascading(false);
    EXPECT_EQ(parent->getDisplayedOpacity(), 200);  // own displayed reset to own
    EXPECT_EQ(child->getDisplayedOpacity(), 255);  // children get 255

    parent->setColorCascading(false);
    EXPECT_EQ(parent->getDisplayedColor(), Color3B(128, 64, 0));  // left as it was
    EXPECT_EQ(child->getDisplayedColor(), Color3B::WHITE);
}

// In a 200 x 100 window, with the node at (50, 20) and size 40 x 30, screen (60, 30) lands at
// local (10, 10). Screen (90, 50) is the far corner (40, 30), which counts as inside, while one
// point further does not.
TEST_F(NodeTransform, ScreenPointInRect) {
    Director::getInstance()->setWinSize(Size(200, 100));
    // A 2D camera maps window points one to one onto the z = 0 plane.
    Director::getInstance()->setProjection(Director::Projection::_2D);
    Camera* camera = Camera::create();
    // The camera was created under the 2D projection, and the director is put back to 3D straight
    // after.
    Director::getInstance()->setProjection(Director::Projection::_3D);
    Node* node = Node::create();
    node->setPosition(50, 20);
    node->setContentSize(Size(40, 30));
    const Mat4 worldToNode = node->getWorldToNodeTransform();
    const Rect rect(0, 0, 40, 30);

    Vec3 hit;
    EXPECT_TRUE(isScreenPointInRect(Vec2(60, 30), camera, worldToNode, rect, &hit));
    EXPECT_NEAR(hit.x, 10, 1e-3f);
    EXPECT_NEAR(hit.y, 10, 1e-3f);
    EXPECT_TRUE(isScreenPointInRect(Vec2(90, 50), camera, worldToNode, rect, nullptr));  // corner
    EXPECT_FALSE(isScreenPointInRect(Vec2(91, 50), camera, worldToNode, rect, nullptr));
    // Screen (10, 10) is local (-40, -10), which is outside. A null camera, a zero width or a
    // negative height also give false.
    EXPECT_FALSE(isScreenPointInRect(Vec2(10, 10), camera, worldToNode, rect, nullptr));
    EXPECT_FALSE(isScreenPointInRect(Vec2(60, 30), nullptr, worldToNode, rect, nullptr));
    EXPECT_FALSE(isScreenPointInRect(Vec2(60, 30), camera, worldToNode, Rect(0, 0, 0, 30), nullptr));
    EXPECT_FALSE(isScreenPointInRect(Vec2(60, 30), camera, worldToNode, Rect(0, 0, 40, -1), nullptr));

    // A node turned edge-on (90 degrees about Y) is parallel to the ray: never hit.
    node->setRotation3D(Vec3(0, 90, 0));
    EXPECT_FALSE(isScreenPointInRect(Vec2(50, 30), camera, node->getWorldToNodeTransform(), rect, nullptr));
}

}  // namespace
}  // namespace dk::test
