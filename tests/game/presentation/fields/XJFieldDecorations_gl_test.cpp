// The classic field's kite and flock on their own, seeded and stepped at a fixed frame: where a
// kite's string starts and ends, and how a flock flies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/scene/DrawNode.h"
#include "engine/scene/sprites/Sprite.h"
#include "game/presentation/fields/XJFlocking.h"
#include "game/presentation/fields/XJKite.h"
#include "tests/game/presentation/fields/FieldSceneTest.h"

namespace {

// enter starts a node's actions by calling onEnter and records it, so that TearDown can stop every
// entered node before the base fixture tears down.
class FieldDecorations : public fieldtest::FieldSceneTest {
protected:
    template <class T>
    T* enter(dk::RefPtr<T>& node) {
        node->onEnter();  // a node that is not running keeps its actions paused
        entered_.push_back(node.get());
        return node.get();
    }
    // Each entered node is given cleanup and then onExit, the reverse of enter, and the list is
    // emptied for the next test.
    void TearDown() override {
        for (dk::Node* node : entered_) {
            node->cleanup();
            node->onExit();
        }
        entered_.clear();
        FieldSceneTest::TearDown();
    }
    std::vector<dk::Node*> entered_;
};

TEST_F(FieldDecorations, AKitesStringIsFixedOnTheGroundDownAndLeftOfIt) {
    auto kite = dk::retained(XJKite::create());
    // For a kite at (755, 500) with scale 0.7, the anchor lies at ground level y 0 and 500 to the
    // left of the kite's x.
    ASSERT_TRUE(kite->initKite(dk::Vec2(755.0f, 500.0f), 0.7f));
    EXPECT_EQ(kite->getStringAnchor(), dk::Vec2(255.0f, 0.0f));
    EXPECT_EQ(kite->getKiteSprite()->getPosition(), dk::Vec2(755.0f, 500.0f));
    // The string is drawn first, the kite over it.
    ASSERT_EQ(kite->getChildCount(), 2u);
    // The string being the first child is what draws it under the kite.
    EXPECT_EQ(kite->getChildren().at(0), static_cast<dk::Node*>(kite->getStringNode()));
}

TEST_F(FieldDecorations, TheStringMeetsTheKiteWhereItsScaleSays) {
    auto kite = dk::retained(XJKite::create());
    ASSERT_TRUE(kite->initKite(dk::Vec2(100.0f, 300.0f), 0.5f));
    dk::Sprite* sprite = kite->getKiteSprite();
    // Fixing the content size to 100 by 80 makes the expected offsets exact numbers.
    sprite->setContentSize(dk::Size(100.0f, 80.0f));
    struct Case {
        float scaleY;
        dk::Vec2 offset;
    };
    // Doubling scaleY from 0.25 to 0.5 doubles the string end's y offset from 4 to 8, while its x
    // offset stays at -15.
    for (const Case& c : {Case{0.25f, {-15.0f, 4.0f}}, Case{0.5f, {-15.0f, 8.0f}}}) {
        SCOPED_TRACE(c.scaleY);
        sprite->setScaleY(c.scaleY);
        const dk::Vec2 end = kite->getStringEnd() - sprite->getPosition();
        EXPECT_NEAR(end.x, c.offset.x, 1e-4f);
        EXPECT_NEAR(end.y, c.offset.y, 1e-4f);
        // The update redraws the string; a single segment is drawn as 18 triangles.
        kite->update(kDt);
        EXPECT_EQ(kite->getStringNode()->getTriangleCount(), 18) << "one segment";
    }
    // Nothing drawn before the kite is built.
    auto bare = dk::retained(XJKite::create());
    // Updating a kite before initKite must leave it with no string node rather than drawing one.
    bare->update(kDt);
    EXPECT_EQ(bare->getStringNode(), nullptr);
}

TEST_F(FieldDecorations, AKiteSwaysUpLeftAndBackWhileItsHeightShrinks) {
    auto kite = dk::retained(XJKite::create());
    ASSERT_TRUE(kite->initKite(dk::Vec2(755.0f, 500.0f), 0.7f));
    enter(kite);
    // Calling enter first matters: without onEnter the animation started here would stay paused.
    kite->runAnim();
    dk::Sprite* sprite = kite->getKiteSprite();
    float highest = 500.0f, leftmost = 755.0f, scaleAtTop = 0.7f;
    // 14.5 s of frames; the highest point, the scaleY at that point and the leftmost x are
    // tracked.
    for (float t = 0.0f; t < 14.5f; t += kDt) {
        step(kDt);
        if (sprite->getPositionY() > highest) {
            highest = sprite->getPositionY();
            scaleAtTop = sprite->getScaleY();
        }
        leftmost = std::min(leftmost, sprite->getPositionX());
        // Up by as much as left.
        EXPECT_NEAR(sprite->getPositionX() - 755.0f, -(sprite->getPositionY() - 500.0f), 1e-2f);
    }
    // n is how far the kite rose, which must lie between 40 and 70.
    const float n = highest - 500.0f;
    EXPECT_GE(n, 40.0f - 1e-3f);
    EXPECT_LE(n, 70.0f + 1e-3f);
    // At the top, scaleY is 0.7 times n / 100; for example, n = 50 gives 0.35.
    EXPECT_NEAR(scaleAtTop, 0.7f * n * 0.01f, 1e-3f) << "as high as it goes, as flat as it gets";
    // The kite moves left by the same n it rose.
    EXPECT_NEAR(leftmost, 755.0f - n, 1e-2f);
}

TEST_F(FieldDecorations, FlightPathsGoFromLeftToRightOfTheScreen) {
    auto flock = dk::retained(XJFlocking::create());
    // The paths start and end 140 beyond the screen's sides; y is 140 above the top, s is the full
    // span, and yb is 70 below the bottom.
    const float x0 = VisibleRect::getLeft().x - 140.0f, x1 = VisibleRect::getRight().x + 140.0f;
    const float y = VisibleRect::getTop().y + 140.0f, s = x1 - x0, yb = VisibleRect::getBottom().y - 70.0f;
    struct Case {
        int type;
        dk::Vec2 start, end, cp1, cp2;
    };
    // Type 7 expects exactly the same path as type 0.
    const Case cases[] = {
        {1, {x0, 0.3f * y}, {x1, 0.3f * y}, {x0 + 0.3f * s, 0.8f * y}, {x1 - 0.3f * s, 0.8f * y}},
        {2, {x0, y}, {x1, 0.5f * y}, {x0 + 0.2f * s, 0.5f * y}, {x1 - 0.1f * s, 0.5f * y}},
        {3, {x0, 0.8f * y}, {x1, 0.8f * y}, {x0 + 0.25f * s, y}, {x1 - 0.25f * s, yb}},
        {0, {x0, 0.4f * y}, {x1, y}, {x0 + 0.3f * s, y}, {x1 - 0.3f * s, 0.4f * y}},
        {7, {x0, 0.4f * y}, {x1, y}, {x0 + 0.3f * s, y}, {x1 - 0.3f * s, 0.4f * y}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Each type is drawn 20 times, and each point must stay within 70 on each axis of its
        // expected value across all those draws.
        for (int repeat = 0; repeat < 20; ++repeat) {
            // A path is a map of four named points: startPos, endPos, cp1 and cp2.
            auto path = flock->makeFlightPath(c.type);
            ASSERT_EQ(path.size(), 4u);
            for (const auto& [name, expected] : {std::pair{"startPos", c.start}, std::pair{"endPos", c.end},
                                                 std::pair{"cp1", c.cp1}, std::pair{"cp2", c.cp2}}) {
                EXPECT_LE(std::fabs(path[name].x - expected.x), 70.0f) << name;
                EXPECT_LE(std::fabs(path[name].y - expected.y), 70.0f) << name;
            }
        }
    }
}

TEST_F(FieldDecorations, AFlockFliesTogetherAndStartsAgainOnlyWhenAllHaveArrived) {
    auto flock = dk::retained(XJFlocking::create());
    ASSERT_TRUE(flock->initFlock("cf_birdAnim00_%02d.png", 6, 20));
    flock->setSoundManager(sounds.get());
    ASSERT_EQ(flock->getBirds().size(), 20u);
    int black = 0;
    // Some birds are black but not all of them, so the colouring varies from bird to bird.
    for (dk::Sprite* bird : flock->getBirds()) black += bird->getColor() == dk::Color3B(0, 0, 0);
    EXPECT_GT(black, 2);
    EXPECT_LT(black, 18);
    // Entering the flock lets its actions run; without it the flights below would never move.
    enter(flock);

    // The first flight is started here, each later one by the flock itself, at time 0 of its loop.
    flock->runAnim();
    // Each of three flights draws a shared delay of 3 to 10 s, and its longest flight time must be
    // 5 or 6 s more than that delay.
    for (int flight = 0; flight < 3; ++flight) {
        SCOPED_TRACE(flight);
        const int delay = flock->getLastDelay();
        const int longest = flock->getLastLongest();
        EXPECT_GE(delay, 3);
        EXPECT_LE(delay, 10);
        EXPECT_TRUE(longest == delay + 5 || longest == delay + 6);
        std::vector<dk::Vec2> starts;
        std::set<std::pair<float, float>> distinct;
        for (dk::Sprite* bird : flock->getBirds()) {
            EXPECT_TRUE(bird->isVisible());
            starts.push_back(bird->getPosition());
            distinct.insert({bird->getPositionX(), bird->getPositionY()});
        }
        // More than 15 of the 20 birds must start at different positions.
        EXPECT_GT(distinct.size(), 15u) << "each bird on its own offsets";
        const int chirpsBefore = played("birds");

        // Everyone waits the shared delay at the start.
        const float waited = static_cast<float>(delay) - 2.0f * kDt;
        step(waited);
        for (std::size_t i = 0; i < starts.size(); ++i) EXPECT_EQ(flock->getBirds()[i]->getPosition(), starts[i]);
        EXPECT_EQ(played("birds"), chirpsBefore);

        // Then each arrives after its own 5 to 6 s; nobody starts a new flight before the last.
        std::vector<float> arrivals(starts.size(), -1.0f);
        float chirpAt = -1.0f, nextFlight = -1.0f;
        // t keeps counting from the start of this flight, because the previous flight's loop broke
        // on the step where this flight began.
        for (float t = waited; t < 30.0f && nextFlight < 0.0f;) {
            const auto& birds = flock->getBirds();
            const bool allHidden =
                std::all_of(birds.begin(), birds.end(), [](dk::Sprite* b) { return !b->isVisible(); });
            step(kDt);
            t += kDt;
            for (std::size_t i = 0; i < arrivals.size(); ++i) {
                // A bird's arrival is the first frame on which it is hidden.
                if (arrivals[i] < 0.0f && !birds[i]->isVisible()) arrivals[i] = t;
            }
            if (chirpAt < 0.0f && played("birds") > chirpsBefore) chirpAt = t;
            if (allHidden && birds.front()->isVisible()) nextFlight = t;
        }
        std::set<int> durations;
        for (float a : arrivals) {
            ASSERT_GE(a, 0.0f);
            EXPECT_GE(a - delay, 5.0f - 2.0f * kDt);
            EXPECT_LE(a - delay, 6.0f + 2.0f * kDt);
            // Flight times are bucketed in 1/64 s steps; more than five distinct buckets shows the
            // birds do not share one duration.
            durations.insert(static_cast<int>((a - delay) * 64.0f));
        }
        EXPECT_GT(durations.size(), 5u) << "each bird on its own duration";
        // The chirp comes at 0.7 times the longest flight time; for example, a delay of 4 and a
        // longest of 10 give 7 s.
        EXPECT_NEAR(chirpAt, 0.7f * static_cast<float>(longest), 2.0f * kDt);
        ASSERT_GT(nextFlight, 0.0f);
        // The next flight begins only after the last bird has arrived, and no later than 25 s.
        EXPECT_GT(nextFlight, *std::max_element(arrivals.begin(), arrivals.end()));
        EXPECT_LE(nextFlight, 25.0f + 2.0f * kDt);
    }
}

}  // namespace
