#include "engine/scene/actions/OrbitCamera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/actions/ReverseTime.h"
#include "tests/engine/scene/actions/ActionTestSupport.h"

namespace dk::test {
namespace {

using OrbitCameraTest = ActionTest;

// The node's transform is its additional transform while it sits at the origin unturned.
Mat4 additionalTransformOf(const Node* node) { return node->getNodeToParentTransform(); }

TEST_F(OrbitCameraTest, HalfTurnEndsWithTheEyeBehind) {
    Node* node = Node::create();
    OrbitCamera* orbit = OrbitCamera::create(1.0f, 1.0f, 0.0f, 0.0f, 180.0f, 0.0f, 0.0f);
    orbit->startWithTarget(node);
    orbit->update(0.0f);
    Mat4 m = additionalTransformOf(node);
    EXPECT_NEAR(m.m[0], 1.0f, 1e-5f);
    EXPECT_NEAR(m.m[10], 1.0f, 1e-5f);
    orbit->update(1.0f);
    m = additionalTransformOf(node);
    // Seen from -z: x and z are mirrored, y is kept.
    EXPECT_NEAR(m.m[0], -1.0f, 1e-5f);
    EXPECT_NEAR(m.m[5], 1.0f, 1e-5f);
    EXPECT_NEAR(m.m[10], -1.0f, 1e-5f);
    orbit->update(0.5f);
    m = additionalTransformOf(node);
    // A quarter turn about the vertical axis: x goes into depth.
    EXPECT_NEAR(m.m[0], 0.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(m.m[2]), 1.0f, 1e-5f);
}

TEST_F(OrbitCameraTest, TurnsAboutTheAnchorPoint) {
    Node* node = Node::create();
    node->setContentSize(Size(100.0f, 40.0f));
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    node->setPosition(Vec2(50.0f, 20.0f));  // the anchor sits at (50, 20) of the parent
    OrbitCamera* orbit = OrbitCamera::create(1.0f, 1.0f, 0.0f, 0.0f, 180.0f, 0.0f, 0.0f);
    orbit->startWithTarget(node);
    orbit->update(1.0f);
    Vec3 anchor;
    node->getNodeToParentTransform().transformVector(50.0f, 20.0f, 0.0f, 1.0f, &anchor);
    EXPECT_NEAR(anchor.x, 50.0f, 1e-3f);
    EXPECT_NEAR(anchor.y, 20.0f, 1e-3f);
    Vec3 corner;
    node->getNodeToParentTransform().transformVector(0.0f, 0.0f, 0.0f, 1.0f, &corner);
    EXPECT_NEAR(corner.x, 100.0f, 1e-3f);  // the left edge is now on the right
}

TEST_F(OrbitCameraTest, NotANumberStartsAreTakenFromTheEye) {
    Node* node = Node::create();
    const float nan = std::nanf("");
    OrbitCamera* orbit = OrbitCamera::create(1.0f, nan, 0.0f, nan, 90.0f, nan, 0.0f);
    orbit->startWithTarget(node);
    float radius = 0.0f;
    float zenith = 1.0f;
    float azimuth = 1.0f;
    orbit->sphericalRadius(&radius, &zenith, &azimuth);
    EXPECT_FLOAT_EQ(radius, 1.0f);
    EXPECT_EQ(zenith, 0.0f);
    EXPECT_EQ(azimuth, 0.0f);
    orbit->update(1.0f);  // zenith 0 + 90: the node seen edge-on
    EXPECT_NEAR(additionalTransformOf(node).m[0], 0.0f, 1e-5f);
    OrbitCamera* copy = orbit->clone();
    ASSERT_NE(copy, nullptr);
    auto* reversed = dynamic_cast<ReverseTime*>(orbit->reverse());
    ASSERT_NE(reversed, nullptr);
    EXPECT_EQ(reversed->getDuration(), 1.0f);
}

}  // namespace
}  // namespace dk::test
