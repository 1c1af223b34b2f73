// The computer opponent, seeded: its delays, its one throw per frame, its choice among the twenty
// candidates, the fixed throw, the storm correction and the stop; and twenty of its throws played
// on headless Box2D in the generated classic field.
#include "game/match/control/XJGameControllerIA.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "game/match/control/XJGameController.h"
#include "game/match/model/XJForceModel.h"
#include "game/match/support/XJUtilities.h"
#include "game/match/world/XJGame.h"
#include "game/match/world/XJGameContext.h"
#include "game/match/world/XJWorldForce.h"
#include "tests/assets/GameData.h"

namespace {

// Both random sources the opponent draws from, replayable; the system's source comes back after.
struct SeededRandom {
    explicit SeededRandom(std::uint32_t seed) {
        std::srand(seed);
        auto gen = std::make_shared<std::mt19937>(seed);
        XJUtilities::setRandomSource([gen] { return static_cast<std::uint32_t>((*gen)()); });
    }
    ~SeededRandom() { XJUtilities::setRandomSource({}); }
};

// Keeps every throw it would hand to its player.
class RecordingOpponent : public XJGameControllerIA {
public:
    void performThrow(const XJPlayerAction& action) override {
        if (isEnabled()) actions.push_back(action);
    }
    std::vector<XJPlayerAction> actions;
};

// A match of the generated classic layout, as far as the opponent reads it: the field model with
// its throwing area, the registry with its forces, and the net anchor from the hoop's body.
class OpponentTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto item = gamedata::findItem("classic");
        ASSERT_TRUE(item);
        auto layout = gamedata::loadLayout(*item);
        ASSERT_TRUE(layout);
        layout_ = *layout;
        context_ = std::make_shared<XJGameContext>();
        context_->model.field = layout_.field;
        context_->model.field.spawnAreas = layout_.spawnAreas;
        ASSERT_FALSE(context_->model.field.spawnAreas.empty());
        game_ = std::make_shared<XJGame>();
        game_->setContext(context_);
        controller_.setGame(game_);
        const XJStaticBodyModel* hoop = gamedata::staticBody(layout_, "SBBasketHoop");
        ASSERT_NE(hoop, nullptr);
        controller_.setNetAnchor(netAnchor(*hoop));
        opponent_.init(&controller_, nullptr, 4);
    }

    // Where the controller hangs the net: from the hoop body's position in metres.
    static dk::Vec2 netAnchor(const XJStaticBodyModel& hoop) {
        const float ptm = float(gamedata::kPtm);
        const float bx = hoop.x / ptm;
        const float by = hoop.y / ptm;
        return dk::Vec2(float((double(bx) - 0.33) * ptm), by * ptm);
    }

    void addStorm(float fx, float fy) {
        XJForceModel storm;
        storm.key = "storm";
        storm.forceX = fx;
        storm.forceY = fy;
        auto force = std::make_shared<XJWorldForce>();
        force->initWithDefinition(storm);
        // The storm scene rewrites the current vector; the opponent must not follow it.
        force->setForce(dk::Vec2(fx * 5.0f, fy * 5.0f + 3.0f));
        game_->addForce(force);
    }

    // A throwing area high above the basket: every candidate flies over it.
    void throwFromHighAbove() { context_->model.field.spawnAreas = {{dk::Vec2(2000, 3400), dk::Vec2(2010, 3390)}}; }

    XJGameItemField layout_;
    std::shared_ptr<XJGameContext> context_;
    std::shared_ptr<XJGame> game_;
    XJGameController controller_;
    RecordingOpponent opponent_;
};

struct DelayCase {
    int difficulty;
    float interval;
    float maxExtra;
};

class OpponentDelayTest : public ::testing::TestWithParam<DelayCase> {};

TEST_P(OpponentDelayTest, IsTheIntervalOrTheIntervalPlusARandomExtra) {
    const DelayCase c = GetParam();
    SeededRandom seeded(7 + c.difficulty);
    XJGameControllerIA opponent;
    opponent.init(nullptr, nullptr, c.difficulty);
    EXPECT_FLOAT_EQ(opponent.getInterval(), c.interval);
    int plain = 0;
    int extended = 0;
    float longest = 0;
    const int draws = 2000;
    for (int i = 0; i < draws; ++i) {
        const float d = opponent.nextDelay();
        if (d == c.interval) {
            ++plain;
            continue;
        }
        ++extended;
        EXPECT_GE(d, c.interval + 0.1f - 1e-5f) << "draw " << i;
        EXPECT_LT(d, c.interval + c.maxExtra) << "draw " << i;
        longest = std::max(longest, d);
    }
    // About half of each, and the extra reaches close to its top.
    EXPECT_GT(plain, draws * 4 / 10);
    EXPECT_GT(extended, draws * 4 / 10);
    EXPECT_GT(longest, c.interval + c.maxExtra * 0.95f);
}

INSTANTIATE_TEST_SUITE_P(Difficulties, OpponentDelayTest,
                         ::testing::Values(DelayCase{4, 0.6f, 0.6f}, DelayCase{2, 1.8f, 1.8f},
                                           DelayCase{0, 3.0f, 2.0f}),
                         [](const auto& info) { return "difficulty" + std::to_string(info.param.difficulty); });

TEST(OpponentInit, DifficultyOutsideTheTableTakesTheNearestEnd) {
    XJGameControllerIA opponent;
    opponent.init(nullptr, nullptr, 9);
    EXPECT_EQ(opponent.getDifficulty(), 4);
    EXPECT_FLOAT_EQ(opponent.getInterval(), 0.6f);
    opponent.init(nullptr, nullptr, -3);
    EXPECT_FLOAT_EQ(opponent.getInterval(), 3.0f);
}

TEST_F(OpponentTest, WaitsTenSecondsWhenTickedBeforeItsStart) {
    SeededRandom seeded(1);
    for (int i = 0; i < 9 * 60; ++i) opponent_.update(1.0f / 60.0f);
    EXPECT_TRUE(opponent_.actions.empty());
    for (int i = 0; i < 61; ++i) opponent_.update(1.0f / 60.0f);
    EXPECT_EQ(opponent_.actions.size(), 1u);
}

TEST_F(OpponentTest, AFrameLongerThanTheCountdownThrowsOnce) {
    SeededRandom seeded(2);
    opponent_.start();
    opponent_.update(30.0f);
    ASSERT_EQ(opponent_.actions.size(), 1u);
    // The overshoot is dropped: the next throw waits a whole delay again.
    EXPECT_GE(opponent_.getCountdown(), 0.6f);
    EXPECT_LT(opponent_.getCountdown(), 1.2f);
    EXPECT_FALSE(opponent_.actions[0].final);
}

TEST_F(OpponentTest, ThrowsAtItsOwnPaceFrameByFrame) {
    SeededRandom seeded(3);
    opponent_.start();
    for (int i = 0; i < 60 * 60; ++i) opponent_.update(1.0f / 60.0f);
    // Sixty seconds at 0.6 to 1.2 s a throw.
    EXPECT_GE(opponent_.actions.size(), 50u);
    EXPECT_LE(opponent_.actions.size(), 101u);
}

TEST_F(OpponentTest, AfterStopNothingIsThrown) {
    SeededRandom seeded(4);
    opponent_.start();
    opponent_.stop();
    EXPECT_FALSE(opponent_.isEnabled());
    for (int i = 0; i < 100; ++i) opponent_.update(5.0f);
    opponent_.throwBall();
    opponent_.performThrow(XJPlayerAction{});
    EXPECT_TRUE(opponent_.actions.empty());
    // Started again, it throws again.
    opponent_.start();
    opponent_.update(5.0f);
    EXPECT_EQ(opponent_.actions.size(), 1u);
}

TEST_F(OpponentTest, WithNoCandidateNearTheBasketThrowsTheFixedThrow) {
    throwFromHighAbove();
    SeededRandom seeded(5);
    const auto c = opponent_.findThrow();
    EXPECT_EQ(c.release, dk::Vec2(590, 314));
    EXPECT_FLOAT_EQ(c.velocity.x, -2.2060709f);
    EXPECT_FLOAT_EQ(c.velocity.y, 6.4229422f);
    EXPECT_EQ(c.tag, "exit");

    opponent_.start();
    opponent_.update(30.0f);
    ASSERT_EQ(opponent_.actions.size(), 1u);
    EXPECT_FLOAT_EQ(opponent_.actions[0].releaseX, 590.0f);
    EXPECT_FLOAT_EQ(opponent_.actions[0].releaseY, 314.0f);
    EXPECT_FLOAT_EQ(opponent_.actions[0].velocityX, -2.2060709f);
    EXPECT_FLOAT_EQ(opponent_.actions[0].velocityY, 6.4229422f);
}

// Every sample of the simulation, per candidate in candidate order.
struct ChoiceCase {
    const char* name;
    std::vector<std::pair<int, std::vector<float>>> samples;
    int best;
};

class OpponentChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(OpponentChoiceTest, KeepsTheBestByWholeMetres) {
    XJGameControllerIA::BestThrow best;
    for (const auto& [candidate, distances] : GetParam().samples) {
        for (float d : distances) best.offer(candidate, d);
    }
    EXPECT_EQ(best.index, GetParam().best);
}

INSTANTIATE_TEST_SUITE_P(Cases, OpponentChoiceTest,
                         ::testing::Values(
                             // Within 1.2 m keeps 1 m as the mark; 0.4 m beats it.
                             ChoiceCase{"near_then_nearer", {{3, {3.0f, 1.2f, 2.0f}}, {7, {2.0f, 0.4f, 1.0f}}}, 7},
                             // Within 0.4 m the mark is 0; 0.3 m does not beat it.
                             ChoiceCase{"both_within_a_metre", {{3, {1.4f, 0.4f, 1.4f}}, {7, {0.9f, 0.3f}}}, 3},
                             ChoiceCase{"both_within_one_and_a_half", {{3, {1.4f}}, {7, {1.1f}}}, 3},
                             ChoiceCase{"only_the_second_counts", {{3, {1.5f, 1.6f}}, {7, {1.49f}}}, 7},
                             ChoiceCase{"none_counts", {{0, {1.5f}}, {19, {2.0f, 9.0f}}}, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OpponentTest, ReleasesInsideItsThrowingAreaAndAimsAtTheApex) {
    const auto& area = context_->model.field.spawnAreas[0];
    const dk::Vec2 p0 = area[0];
    const dk::Vec2 p1 = area[1];
    for (std::uint32_t seed = 10; seed < 40; ++seed) {
        SeededRandom seeded(seed);
        const auto c = opponent_.findThrow();
        if (c.release == dk::Vec2(590, 314)) continue;
        EXPECT_EQ(c.tag, "exit");
        EXPECT_GE(c.release.x, p0.x);
        EXPECT_LE(c.release.x, p0.x + (p1.x - p0.x) * 0.8f);
        EXPECT_GE(c.release.y, p1.y * 0.25f);
        EXPECT_LE(c.release.y, p1.y * 0.25f + (p0.y - p1.y));
        EXPECT_EQ(c.release.x, std::trunc(c.release.x));
        EXPECT_EQ(c.release.y, std::trunc(c.release.y));
        // Thrown up and towards the basket on the left.
        EXPECT_GT(c.velocity.y, 0.0f);
        EXPECT_LT(c.velocity.x, 0.0f);
    }
}

TEST_F(OpponentTest, StormThrowsAimAgainstHalfTheDefinedWind) {
    addStorm(-2.0f, 0.0f);
    for (std::uint32_t seed = 50; seed < 60; ++seed) {
        XJGameControllerIA::Candidate c;
        {
            SeededRandom seeded(seed);
            c = opponent_.findThrow();
        }
        SeededRandom seeded(seed);
        opponent_.start();
        opponent_.throwBall();
        ASSERT_FALSE(opponent_.actions.empty());
        const XJPlayerAction& a = opponent_.actions.back();
        EXPECT_FLOAT_EQ(a.releaseX, c.release.x);
        EXPECT_FLOAT_EQ(a.releaseY, c.release.y);
        EXPECT_FLOAT_EQ(a.velocityX, c.velocity.x + 1.0f);
        EXPECT_FLOAT_EQ(a.velocityY, c.velocity.y);
    }
    // The fixed throw is corrected as well.
    throwFromHighAbove();
    opponent_.throwBall();
    EXPECT_FLOAT_EQ(opponent_.actions.back().velocityX, -2.2060709f + 1.0f);
    EXPECT_FLOAT_EQ(opponent_.actions.back().velocityY, 6.4229422f);
}

TEST_F(OpponentTest, NoStormNoCorrection) {
    XJForceModel wind;
    wind.key = "wind";
    wind.forceX = -2.0f;
    auto force = std::make_shared<XJWorldForce>();
    force->initWithDefinition(wind);
    game_->addForce(force);
    throwFromHighAbove();
    opponent_.start();
    opponent_.throwBall();
    ASSERT_EQ(opponent_.actions.size(), 1u);
    EXPECT_FLOAT_EQ(opponent_.actions[0].velocityX, -2.2060709f);
}

// The opponent's throwing area starts a quarter of the way up to the field's area: in every
// generated field its lowest release point still leaves a basketball clear of the ground.
TEST(OpponentGround, NoReleasePointPutsTheBallIntoTheGround) {
    constexpr float kBallRadius = 19.0f;
    int fieldsSeen = 0;
    for (const auto& item : gamedata::allItems()) {
        auto layout = gamedata::loadLayout(*item);
        if (!layout) continue;
        float ground = -1;
        for (const auto& e : layout->edges) {
            if (e.key == "EGround" && !e.points.empty()) ground = std::max(ground, e.points[0].y);
        }
        ASSERT_GE(ground, 0) << item->key;
        for (const auto& area : layout->spawnAreas) {
            ASSERT_GE(area.size(), 2u) << item->key;
            const float lowest = std::ceil(area[1].y * 0.25f);
            EXPECT_GT(lowest - kBallRadius, ground) << item->key << ": release at y " << lowest;
        }
        ++fieldsSeen;
    }
    EXPECT_GT(fieldsSeen, 10);
}

// Twenty throws of the fastest opponent, each played alone for a ball's life in the classic field;
// the test's contact listener records the sensor crossings.
TEST_F(OpponentTest, SomeThrowsScoreInTheClassicField) {
    SeededRandom seeded(2024);
    opponent_.start();
    for (int frame = 0; opponent_.actions.size() < 20 && frame < 60 * 60; ++frame) opponent_.update(1.0f / 60.0f);
    ASSERT_EQ(opponent_.actions.size(), 20u);

    int baskets = 0;
    for (const auto& a : opponent_.actions) {
        auto w = gamedata::buildWorld(layout_, layout_.field.gravity);
        ASSERT_TRUE(w->errors.empty());
        const dk::Vec2 release = XJUtilities::addVisibleOrigin(dk::Vec2(a.releaseX, a.releaseY));
        w->throwBall(release, b2Vec2(a.velocityX, a.velocityY));
        for (int step = 0; step < 200 && !w->listener->scored; ++step) w->frame();
        baskets += w->listener->scored ? 1 : 0;
    }
    EXPECT_GE(baskets, 1);
    std::printf("baskets: %d of 20\n", baskets);
}

}  // namespace
