// The screen shake on a node run by the director's action manager at a fixed frame time: offsets
// drawn from rand() (x first, two a frame) and always taken back, the single frame of a zero
// duration, still axes, moves made by others, overlapping shakes, and the copy that only an FShake
// holder gets.
#include "game/match/effects/FShake.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/core/base/RefPtr.h"
#include "engine/scene/Node.h"
#include "engine/scene/actions/ActionManager.h"

namespace {

constexpr float kDt = 1.0f / 64.0f;  // exact in binary, so elapsed times add up without drift
constexpr unsigned kSeed = 2718;

// The offset a rand() value gives at this strength.
float offsetOf(int r, float strength) {
    return static_cast<float>(strength * 2.0 * (static_cast<double>(r) / 2147483648.0) - strength);
}

// The next n values of rand() after srand(seed).
std::vector<int> randsAfterSeed(unsigned seed, int n) {
    std::srand(seed);
    std::vector<int> values;
    for (int i = 0; i < n; ++i) values.push_back(std::rand());
    return values;
}

class FShakeTest : public ::testing::Test {
protected:
    FShakeTest() {
        node->setPosition(kBase);
        node->onEnter();  // a node that is not running keeps its actions paused
    }
    ~FShakeTest() override {
        node->cleanup();
        node->onExit();
        node = nullptr;
    }

    void expectAtBase() const {
        EXPECT_NEAR(node->getPosition().x, kBase.x, 1e-3f);
        EXPECT_NEAR(node->getPosition().y, kBase.y, 1e-3f);
    }
    static void frame() { dk::Director::getInstance()->getScheduler()->update(kDt); }
    size_t running() const {
        return dk::Director::getInstance()->getActionManager()->getNumberOfRunningActionsInTarget(node);
    }
    // Runs the shake to its end and gives the position after every frame it was still running in.
    std::vector<dk::Vec2> shakeThrough(FShake* shake) {
        node->runAction(shake);
        std::vector<dk::Vec2> positions;
        for (int i = 0; i < 1000 && running() > 0; ++i) {
            frame();
            if (running() > 0) positions.push_back(node->getPosition());
        }
        return positions;
    }

    const dk::Vec2 kBase{400.0f, 300.0f};
    dk::RefPtr<dk::Node> node = dk::retained(dk::Node::create());
};

TEST_F(FShakeTest, OffsetsComeFromRandXFirstAndTheSeededRunRepeats) {
    // 0.3 s: the first frame starts the clock, 20 more reach the duration; the last one shakes and
    // then puts the node back.
    const float sx = 4.0f, sy = 10.0f;  // unequal, so swapped axes would show
    const std::vector<int> r = randsAfterSeed(kSeed, 43);

    std::srand(kSeed);
    const std::vector<dk::Vec2> first = shakeThrough(FShake::create(0.3f, sx, sy));
    ASSERT_EQ(first.size(), 20u);
    for (size_t i = 0; i < first.size(); ++i) {
        SCOPED_TRACE(i);
        const float ox = offsetOf(r[2 * i], sx), oy = offsetOf(r[2 * i + 1], sy);
        EXPECT_NEAR(first[i].x, kBase.x + ox, 1e-4f);
        EXPECT_NEAR(first[i].y, kBase.y + oy, 1e-4f);
        EXPECT_GE(ox, -sx);
        EXPECT_LE(ox, sx);
        EXPECT_GE(oy, -sy);
        EXPECT_LE(oy, sy);
    }
    expectAtBase();
    EXPECT_EQ(std::rand(), r[42]) << "21 updates, two draws each";

    std::srand(kSeed);
    EXPECT_EQ(shakeThrough(FShake::create(0.3f, sx, sy)), first);
}

TEST_F(FShakeTest, AZeroDurationRunsOneUpdateAndEndsWhereItStarted) {
    for (float duration : {0.0f, -1.0f, 1e-9f}) {
        SCOPED_TRACE(duration);
        const std::vector<int> r = randsAfterSeed(kSeed, 3);
        std::srand(kSeed);
        const auto shake = dk::retained(FShake::create(duration, 4.0f));
        EXPECT_FLOAT_EQ(shake->getDuration(), 1.1920929e-7f);
        node->runAction(shake);
        frame();
        EXPECT_EQ(running(), 0u);
        expectAtBase();
        // The one update did shake: its offset was drawn and is still recorded.
        EXPECT_FLOAT_EQ(shake->getLastOffsetX(), offsetOf(r[0], 4.0f));
        EXPECT_FLOAT_EQ(shake->getLastOffsetY(), offsetOf(r[1], 4.0f));
        EXPECT_EQ(std::rand(), r[2]);
        EXPECT_EQ(shake->getTarget(), nullptr);
    }
}

TEST_F(FShakeTest, AnAxisWithoutStrengthStaysStill) {
    struct Case {
        float sx, sy;
    };
    for (const Case& c : {Case{0.0f, 6.0f}, Case{6.0f, 0.0f}, Case{0.0f, 0.0f}}) {
        SCOPED_TRACE(testing::Message() << c.sx << " x " << c.sy);
        std::srand(kSeed);
        const std::vector<dk::Vec2> positions = shakeThrough(FShake::create(0.2f, c.sx, c.sy));
        ASSERT_FALSE(positions.empty());
        bool movedX = false, movedY = false;
        for (const dk::Vec2& p : positions) {
            if (c.sx == 0.0f) {
                EXPECT_EQ(p.x, kBase.x);
            }
            if (c.sy == 0.0f) {
                EXPECT_EQ(p.y, kBase.y);
            }
            movedX = movedX || p.x != kBase.x;
            movedY = movedY || p.y != kBase.y;
        }
        EXPECT_EQ(movedX, c.sx != 0.0f);
        EXPECT_EQ(movedY, c.sy != 0.0f);
        expectAtBase();
    }
}

TEST_F(FShakeTest, AMoveMadeByOthersDuringTheShakeRemains) {
    std::srand(kSeed);
    node->runAction(FShake::create(0.3f, 4.0f));
    for (int i = 0; i < 6; ++i) frame();
    node->setPosition(node->getPosition() + dk::Vec2(50.0f, -30.0f));
    for (int i = 0; i < 30; ++i) frame();
    ASSERT_EQ(running(), 0u);
    EXPECT_NEAR(node->getPosition().x, kBase.x + 50.0f, 1e-3f);
    EXPECT_NEAR(node->getPosition().y, kBase.y - 30.0f, 1e-3f);
}

TEST_F(FShakeTest, OverlappingShakesEachTakeBackTheirOwnOffset) {
    std::srand(kSeed);
    node->runAction(FShake::create(0.3f, 4.0f));
    for (int i = 0; i < 5; ++i) frame();
    node->runAction(FShake::create(0.3f, 8.0f, 2.0f));
    for (int i = 0; i < 8; ++i) frame();
    EXPECT_NE(node->getPosition(), kBase);
    for (int i = 0; i < 30; ++i) frame();
    ASSERT_EQ(running(), 0u);
    expectAtBase();
}

TEST_F(FShakeTest, OnlyAnFShakeHolderGetsACopy) {
    FShake* shake = FShake::create(0.3f, 5.0f, 7.0f);
    node->runAction(shake);
    for (int i = 0; i < 4; ++i) frame();
    ASSERT_NE(shake->getLastOffsetX(), 0.0f);

    const dk::Action& base = *shake;
    EXPECT_EQ(base.clone(), nullptr);
    EXPECT_EQ(base.reverse(), nullptr);

    FShake* copy = shake->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, shake);
    EXPECT_FLOAT_EQ(copy->getDuration(), 0.3f);
    EXPECT_FLOAT_EQ(copy->getStrengthX(), 5.0f);
    EXPECT_FLOAT_EQ(copy->getStrengthY(), 7.0f);
    EXPECT_EQ(copy->getLastOffsetX(), 0.0f);
    EXPECT_EQ(copy->getLastOffsetY(), 0.0f);
    EXPECT_EQ(copy->getElapsed(), 0.0f);
    EXPECT_EQ(copy->getTarget(), nullptr);
}

TEST(FShake, WithoutATargetAnUpdateDrawsNothing) {
    const std::vector<int> r = randsAfterSeed(kSeed, 1);
    std::srand(kSeed);
    FShake* shake = FShake::create(0.3f, 4.0f);
    shake->update(0.5f);
    shake->stop();
    EXPECT_EQ(shake->getLastOffsetX(), 0.0f);
    EXPECT_EQ(std::rand(), r[0]);
}

}  // namespace
