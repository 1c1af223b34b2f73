/*
 * Traces one Touch through three updates of its view-space points: the first setTouchInfo sets
 * current, previous and start to the same point, and each later call moves the old current into
 * previous while start stays put. The five-argument form also records current and maximum force,
 * which the three-argument form sets back to zero.
 */
#include "engine/core/events/Touch.h"

#include <gtest/gtest.h>

namespace dk {
namespace {

TEST(TouchTest, StartPointIsCapturedOnceAndPreviousFollowsCurrent) {
    Touch touch;
    EXPECT_EQ(touch.getLocationInView(), Vec2::ZERO);

    touch.setTouchInfo(3, 10.0f, 20.0f);
    EXPECT_EQ(touch.getId(), 3);
    EXPECT_EQ(touch.getLocationInView(), Vec2(10.0f, 20.0f));
    EXPECT_EQ(touch.getPreviousLocationInView(), Vec2(10.0f, 20.0f));
    EXPECT_EQ(touch.getStartLocationInView(), Vec2(10.0f, 20.0f));

    touch.setTouchInfo(3, 15.0f, 5.0f, 0.5f, 2.0f);
    EXPECT_EQ(touch.getLocationInView(), Vec2(15.0f, 5.0f));
    EXPECT_EQ(touch.getPreviousLocationInView(), Vec2(10.0f, 20.0f));
    EXPECT_EQ(touch.getStartLocationInView(), Vec2(10.0f, 20.0f));
    EXPECT_EQ(touch.getCurrentForce(), 0.5f);
    EXPECT_EQ(touch.getMaxForce(), 2.0f);

    // The short form resets the force.
    touch.setTouchInfo(3, 16.0f, 6.0f);
    EXPECT_EQ(touch.getPreviousLocationInView(), Vec2(15.0f, 5.0f));
    EXPECT_EQ(touch.getStartLocationInView(), Vec2(10.0f, 20.0f));
    EXPECT_EQ(touch.getCurrentForce(), 0.0f);
    EXPECT_EQ(touch.getMaxForce(), 0.0f);
}

}  // namespace
}  // namespace dk
