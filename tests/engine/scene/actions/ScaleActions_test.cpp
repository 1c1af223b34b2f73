/*
 * Checks ScaleTo and ScaleBy: the two-value ScaleTo also drives z to 1, ScaleBy multiplies the
 * start scale and its reverse divides by the same factors, and any zero factor leaves ScaleBy
 * without a reverse.
 */
#include "engine/scene/actions/ScaleActions.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/scene/actions/ActionTestSupport.h"

namespace dk::test {
namespace {

using ScaleActionsTest = ActionTest;

TEST_F(ScaleActionsTest, TwoValueScaleToDrivesZToOne) {
    Node* node = Node::create();
    node->setScaleZ(4.0f);
    // Only x and y are given, yet z goes from 4 to 1.
    ScaleTo* scale = ScaleTo::create(1.0f, 2.0f, 3.0f);
    scale->startWithTarget(node);
    scale->update(1.0f);
    EXPECT_EQ(node->getScaleX(), 2.0f);
    EXPECT_EQ(node->getScaleY(), 3.0f);
    EXPECT_EQ(node->getScaleZ(), 1.0f);
    EXPECT_EQ(scale->reverse(), nullptr);
}

TEST_F(ScaleActionsTest, ScaleByMultipliesAndItsReverseDivides) {
    Node* node = Node::create();
    node->setScale(1.5f);
    ScaleBy* scale = ScaleBy::create(1.0f, 2.0f);
    scale->startWithTarget(node);
    // Halfway with a factor of 2 from 1.5: 1.5 * (1 + (2 - 1) * 0.5) = 2.25; at the end 1.5 * 2 =
    // 3.
    scale->update(0.5f);
    EXPECT_EQ(node->getScaleX(), 2.25f);
    scale->update(1.0f);
    EXPECT_EQ(node->getScaleX(), 3.0f);
    EXPECT_EQ(node->getScaleY(), 3.0f);
    // The reverse uses the factor 1/2, taking 3 back to 1.5.
    ScaleBy* back = scale->reverse();
    ASSERT_NE(back, nullptr);
    back->startWithTarget(node);
    back->update(1.0f);
    EXPECT_EQ(node->getScaleX(), 1.5f);
}

TEST_F(ScaleActionsTest, ZeroFactorHasNoReverse) {
    // A zero factor on x, on y, or on z alone is enough to make reverse() null.
    ScaleBy* zeros[] = {ScaleBy::create(1.0f, 0.0f), ScaleBy::create(1.0f, 2.0f, 0.0f),
                        ScaleBy::create(1.0f, 2.0f, 2.0f, 0.0f)};
    for (ScaleBy* scale : zeros) {
        ASSERT_NE(scale, nullptr);
        EXPECT_EQ(scale->reverse(), nullptr);
        // Scaling to nothing still works forwards.
        Node* node = Node::create();
        scale->startWithTarget(node);
        scale->update(1.0f);
        EXPECT_FALSE(std::isinf(node->getScaleX()));
    }
}

}  // namespace
}  // namespace dk::test
