/*
 * Checks the rotation actions: RotateTo reduces the start angle into one turn before it
 * interpolates toward the target, its 3D form sets all three angles, and RotateBy adds its angles
 * to the start with no reduction, its reverse undoing it.
 */
#include "engine/scene/actions/RotateActions.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/scene/actions/ActionTestSupport.h"

namespace dk::test {
namespace {

using RotateActionsTest = ActionTest;

TEST_F(RotateActionsTest, RotateToTurnsTheShorterWayWithinOneTurn) {
    struct Case {
        float from, to, turn;
    };
    // Each row gives a start angle, a target and the change the action is expected to make; for
    // 370 -> 0 the start reduces to 10, so the change is -10.
    const Case cases[] = {
        {350.0f, 10.0f, 20.0f},   {10.0f, 350.0f, -20.0f}, {0.0f, 180.0f, 180.0f},
        {0.0f, -180.0f, -180.0f}, {370.0f, 0.0f, -10.0f},  {0.0f, 720.0f, 360.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << " -> " << c.to);
        Node* node = Node::create();
        node->setRotation(c.from);
        RotateTo* rotate = RotateTo::create(1.0f, c.to);
        rotate->startWithTarget(node);
        rotate->update(0.0f);
        const float start = node->getRotation();  // the reduced start angle
        // The start is reduced with fmod by 360, so 370 becomes 10 while 350 stays 350.
        EXPECT_EQ(start, std::fmod(c.from, 360.0f));
        rotate->update(1.0f);
        EXPECT_NEAR(node->getRotation() - start, c.turn, 1e-4f);
        // The single-angle form keeps the X and Y axis rotations equal.
        EXPECT_EQ(node->getAxisRotationY(), node->getAxisRotationX());
    }
}

TEST_F(RotateActionsTest, ThreeDimensionalFormsDriveAllAngles) {
    Node* node = Node::create();
    RotateTo* to = RotateTo::create(1.0f, Vec3(90.0f, -90.0f, 30.0f));
    to->startWithTarget(node);
    to->update(1.0f);
    EXPECT_EQ(node->getRotation3D(), Vec3(90.0f, -90.0f, 30.0f));

    // Running RotateBy and then its reverse on the same node returns it to the angles RotateTo
    // left.
    RotateBy* by = RotateBy::create(1.0f, Vec3(10.0f, 20.0f, 30.0f));
    RotateBy* back = by->reverse();
    ASSERT_NE(back, nullptr);
    by->startWithTarget(node);
    by->update(1.0f);
    back->startWithTarget(node);
    back->update(1.0f);
    EXPECT_EQ(node->getRotation3D(), Vec3(90.0f, -90.0f, 30.0f));
    // RotateTo has no reverse.
    EXPECT_EQ(to->reverse(), nullptr);
}

TEST_F(RotateActionsTest, RotateByAddsToTheStartAndHasNoAngleRule) {
    Node* node = Node::create();
    node->setRotation(350.0f);
    // Halfway through 400 degrees from 350: 350 + 200 = 550, kept above 360.
    RotateBy* rotate = RotateBy::create(1.0f, 400.0f);
    rotate->startWithTarget(node);
    rotate->update(0.5f);
    EXPECT_EQ(node->getRotation(), 550.0f);
    // The two-angle form turns X by 10 and Y by 20, both starting from 550.
    RotateBy* skew = RotateBy::create(1.0f, 10.0f, 20.0f);
    skew->startWithTarget(node);
    skew->update(1.0f);
    EXPECT_EQ(node->getAxisRotationX(), 560.0f);
    EXPECT_EQ(node->getAxisRotationY(), 570.0f);
}

}  // namespace
}  // namespace dk::test
