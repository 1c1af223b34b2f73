/*
 * Checks movement actions on node position, by calling update directly or by stepping frames.
 * MoveBy adds its delta to the current position, so simultaneous moves add up, and its reverse
 * undoes the delta. MoveTo keeps any displacement made from outside. A two-dimensional MoveTo sets
 * z to 0. A Bezier whose control points lie on the line stays on the line. After stop, updates
 * leave the node alone.
 */
#include "engine/scene/actions/MoveActions.h"

#include <gtest/gtest.h>

#include "engine/scene/actions/BezierActions.h"
#include "tests/engine/scene/actions/ActionTestSupport.h"

namespace dk::test {
namespace {

using MoveActionsTest = ActionTest;

TEST_F(MoveActionsTest, SimultaneousMovesAddUp) {
    Node* node = runningNode();
    node->setPosition(Vec2(10.0f, 10.0f));
    node->runAction(MoveBy::create(1.0f, Vec2(100.0f, 0.0f)));
    node->runAction(MoveBy::create(1.0f, Vec2(0.0f, 50.0f)));
    frame();
    // The first frame is progress 0; four 0.25 s frames complete both 1 s moves, giving (10+100,
    // 10+50) = (110, 60).
    for (int i = 0; i < 4; ++i) frame(0.25f);
    EXPECT_EQ(node->getPosition(), Vec2(110.0f, 60.0f));
    EXPECT_EQ(manager()->getNumberOfRunningActionsInTarget(node), 0u);
    node->onExit();
}

TEST_F(MoveActionsTest, MoveToKeepsAnOutsideDisplacement) {
    Node* node = Node::create();
    MoveTo* move = MoveTo::create(1.0f, Vec2(100.0f, 100.0f));
    move->startWithTarget(node);
    move->update(0.5f);
    EXPECT_EQ(node->getPosition(), Vec2(50.0f, 50.0f));
    node->setPosition(node->getPosition() + Vec2(5.0f, -5.0f));  // someone else moves it
    move->update(1.0f);
    // The +5,-5 shift is carried to the end: (100+5, 100-5) = (105, 95).
    EXPECT_EQ(node->getPosition(), Vec2(105.0f, 95.0f));
    EXPECT_EQ(move->reverse(), nullptr);
}

TEST_F(MoveActionsTest, MoveByReverseGoesBackAndMoveToTwoDimensionalDrivesZToZero) {
    Node* node = Node::create();
    node->setPosition3D(Vec3(1.0f, 2.0f, 3.0f));
    MoveBy* by = MoveBy::create(1.0f, Vec3(10.0f, 20.0f, 30.0f));
    // The reverse negates the delta to (-10,-20,-30), so it returns the node to (1,2,3).
    MoveBy* back = by->reverse();
    by->startWithTarget(node);
    by->update(1.0f);
    EXPECT_EQ(node->getPosition3D(), Vec3(11.0f, 22.0f, 33.0f));
    back->startWithTarget(node);
    back->update(1.0f);
    EXPECT_EQ(node->getPosition3D(), Vec3(1.0f, 2.0f, 3.0f));
    MoveTo* to = MoveTo::create(1.0f, Vec2(7.0f, 8.0f));
    to->startWithTarget(node);
    to->update(1.0f);
    // A 2D target sets z to 0, dropping the 3 that was there.
    EXPECT_EQ(node->getPosition3D(), Vec3(7.0f, 8.0f, 0.0f));
}

TEST_F(MoveActionsTest, BezierWithControlPointsOnTheLineStaysOnIt) {
    Node* node = Node::create();
    node->setPosition(Vec2(10.0f, 20.0f));
    BezierConfig config{Vec2(110.0f, 70.0f), Vec2(10.0f, 20.0f), Vec2(110.0f, 70.0f)};
    BezierTo* bezier = BezierTo::create(1.0f, config);
    bezier->startWithTarget(node);
    for (float t : {0.25f, 0.5f, 0.75f}) {
        bezier->update(t);
        // On the line y - 20 = (x - 10) / 2, at the cubic's speed: 3t^2 - 2t^3 of the way.
        const float s = 3.0f * t * t - 2.0f * t * t * t;
        EXPECT_NEAR(node->getPositionX(), 10.0f + 100.0f * s, 1e-3f);
        EXPECT_NEAR(node->getPositionY(), 20.0f + 50.0f * s, 1e-3f);
    }
    bezier->update(1.0f);
    EXPECT_EQ(node->getPosition(), Vec2(110.0f, 70.0f));
    EXPECT_EQ(bezier->reverse(), nullptr);
    ASSERT_NE(bezier->clone(), nullptr);
}

TEST_F(MoveActionsTest, UpdatesWithoutATargetDoNothing) {
    Node* node = Node::create();
    MoveBy* move = MoveBy::create(1.0f, Vec2(10.0f, 0.0f));
    move->startWithTarget(node);
    move->stop();
    // After stop the action has no target, so the update leaves the node at (0,0).
    move->update(1.0f);
    EXPECT_EQ(node->getPosition(), Vec2(0.0f, 0.0f));
}

}  // namespace
}  // namespace dk::test
