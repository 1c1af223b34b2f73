// The streak multiplier on an injected wall clock: which baskets score double or triple, when the
// streak ends, who hears "GAMEPLAY_MULTIPLIER", and the accuracy figure.
#include "game/match/control/XJScoreModel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/events/EventCustom.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/core/events/EventListenerCustom.h"
#include "game/match/control/XJPlayer.h"
#include "game/match/model/XJPlayerModel.h"
#include "game/match/world/XJGameContext.h"

namespace {

// A real date, so no basket falls on the clock's 0 ("no streak running").
constexpr std::uint64_t kStart = 1'765'000'000'000ULL;

// Times baskets with an injected clock and records every multiplier value sent with
// kMultiplierEvent.
class XJScoreModelTest : public ::testing::Test {
protected:
    // The dispatcher belongs to the director singleton, so SetUp records its enabled state and
    // TearDown restores it and removes the listener; the listener reads each event's user data as
    // an int.
    void SetUp() override {
        // Enabled by the GL view in the game; there is none here.
        wasEnabled = dispatcher()->isEnabled();
        dispatcher()->setEnabled(true);
        listener = dispatcher()->addCustomListener(XJScoreModel::kMultiplierEvent, [this](dk::EventCustom* e) {
            events.push_back(*static_cast<int*>(e->getUserData()));
        });
    }
    void TearDown() override {
        dispatcher()->removeEventListener(listener);
        dispatcher()->setEnabled(wasEnabled);
    }

    static dk::EventDispatcher* dispatcher() { return dk::Director::getInstance()->getEventDispatcher(); }

    // Every player gets a fresh context and a score clock that reads the fixture's now, so
    // basketAt sets the time of each basket.
    std::shared_ptr<XJPlayer> makePlayer(XJPlayerKind kind) {
        auto model = std::make_shared<XJPlayerModel>();
        model->playerId = "p";
        model->kind = kind;
        auto player = std::make_shared<XJPlayer>();
        player->init(std::make_shared<XJGameContext>(), model);
        player->getScoreModel()->setClock([this] { return now; });
        return player;
    }

    // One basket of `points` at `at` ms after the start; answers what it added to the score.
    int basketAt(XJScoreModel& score, std::uint64_t at, int points = 50) {
        now = kStart + at;
        // The difference is what the basket scored at the multiplier of that moment, for example
        // 100 for a 50-point basket at x2.
        const int before = score.getScore();
        score.addBasket(points);
        return score.getScore() - before;
    }

    dk::EventListenerCustom* listener = nullptr;
    bool wasEnabled = false;
    std::vector<int> events;
    std::uint64_t now = kStart;
};

// One streak scenario: the basket times, what each 50-point basket added, the events sent, and the
// streak and multiplier left at the end.
struct StreakCase {
    const char* name;
    std::vector<std::uint64_t> times;  // ms after the start
    std::vector<int> added;  // per basket of 50 points
    std::vector<int> events;
    int streak;
    int multiplier;
};

// At 2 s apart, baskets one to three score 50, and events 2, 2, 3 follow the third, fourth and
// fifth; the fourth and fifth score double, and x3 first shows on the sixth, which adds 150. A gap
// of exactly 5000 ms keeps the streak; 5001 ms ends it.
TEST_F(XJScoreModelTest, BasketsScoreWithTheMultiplierOfTheRunningStreak) {
    const StreakCase cases[] = {
        {"every 2 s", {0, 2000, 4000, 6000, 8000}, {50, 50, 50, 100, 100}, {2, 2, 3}, 5, 3},
        {"a streak goes on at x3",
         {0, 1000, 2000, 3000, 4000, 5000, 6000},
         {50, 50, 50, 100, 100, 150, 150},
         {2, 2, 3, 3, 3},
         7,
         3},
        {"6 s apart, then 60 s", {0, 6000, 60000}, {50, 50, 50}, {}, 1, 1},
        {"exactly 5000 ms", {0, 5000}, {50, 50}, {}, 2, 1},
        {"5001 ms", {0, 5001}, {50, 50}, {}, 0, 1},
        // The late basket still scores with the old multiplier, then the streak is over.
        {"a late basket after x2", {0, 1000, 2000, 3000, 20000}, {50, 50, 50, 100, 100}, {2, 2}, 0, 1},
        // The difference is unsigned: a clock set back is a huge gap.
        {"clock set back", {10000, 9000}, {50, 50}, {}, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The listener outlives the cases, so clearing keeps each case's events its own.
        events.clear();
        // A new player for each case, so no streak carries over.
        auto player = makePlayer(XJPlayerKind::local);
        auto& score = *player->getScoreModel();
        std::vector<int> added;
        int total = 0;
        for (auto t : c.times) {
            added.push_back(basketAt(score, t));
            total += added.back();
        }
        EXPECT_EQ(added, c.added);
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(score.getScore(), total);
        // Every basket counts as one shot in, whatever it scored.
        EXPECT_EQ(score.getInShots(), static_cast<int>(c.times.size()));
        EXPECT_EQ(player->getModel()->score, total) << "the counters live in the player model";
        EXPECT_EQ(score.getStreak(), c.streak);
        EXPECT_EQ(score.getMultiplier(), c.multiplier);
    }
}

// Each event follows its basket at once; five baskets 2 s apart score 50 + 50 + 50 + 100 + 100 =
// 350.
TEST_F(XJScoreModelTest, EventsComeAfterTheThirdFourthAndFifthBasket) {
    auto player = makePlayer(XJPlayerKind::local);
    auto& score = *player->getScoreModel();
    const std::vector<std::vector<int>> expected = {{}, {}, {2}, {2, 2}, {2, 2, 3}};
    for (int i = 0; i < 5; ++i) {
        basketAt(score, 2000u * i);
        EXPECT_EQ(events, expected[i]) << "after basket " << i + 1;
    }
    EXPECT_EQ(score.getScore(), 350);
}

// Both kinds score 50, 50, 50, 100, 100 and end at x3, yet neither sends an event, so the shared
// list stays empty.
TEST_F(XJScoreModelTest, ComputerAndRemotePlayersGetTheMultipliersButNoEvent) {
    for (XJPlayerKind kind : {XJPlayerKind::computer, XJPlayerKind::remote}) {
        SCOPED_TRACE(static_cast<int>(kind));
        auto player = makePlayer(kind);
        auto& score = *player->getScoreModel();
        std::vector<int> added;
        for (int i = 0; i < 5; ++i) added.push_back(basketAt(score, 2000u * i));
        EXPECT_EQ(added, (std::vector<int>{50, 50, 50, 100, 100}));
        EXPECT_EQ(score.getMultiplier(), 3);
    }
    EXPECT_TRUE(events.empty());
}

TEST_F(XJScoreModelTest, TheLateBasketAfterAnEndedStreakStartsANewOne) {
    auto player = makePlayer(XJPlayerKind::local);
    auto& score = *player->getScoreModel();
    basketAt(score, 0);
    basketAt(score, 6000);
    // After a 6 s gap the last basket time reads 0; the basket at 60 s sets it again and starts a
    // streak of one.
    EXPECT_EQ(score.getLastBasketTime(), 0u);
    basketAt(score, 60000);
    EXPECT_EQ(score.getStreak(), 1);
    EXPECT_EQ(score.getLastBasketTime(), kStart + 60000);
}

// Accuracy is in × 100 / total, truncated: 1 of 3 gives 33 and 2 of 3 gives 66; no shots gives 0
// even with 5 in, and more in than total is capped at 100.
TEST_F(XJScoreModelTest, AccuracyIsTruncatedAndCapped) {
    struct Case {
        int in, total, accuracy;
    };
    const Case cases[] = {{0, 0, 0}, {5, 0, 0}, {1, 3, 33}, {2, 3, 66}, {2, 2, 100}, {7, 3, 100}};
    auto player = makePlayer(XJPlayerKind::local);
    auto& score = *player->getScoreModel();
    for (const auto& c : cases) {
        score.setInShots(c.in);
        score.setTotalShots(c.total);
        EXPECT_EQ(score.getAccuracy(), c.accuracy) << c.in << " of " << c.total;
    }
}

// The score model keeps no counters of its own: setters, adders and getters all go through the
// player model, and a change made to the model shows in the getters.
TEST_F(XJScoreModelTest, CountersReadAndWriteTheOwnersModel) {
    auto player = makePlayer(XJPlayerKind::local);
    auto& score = *player->getScoreModel();
    auto model = player->getModel();
    score.setTotalShots(4);
    score.addTotalShots(3);
    score.setSwishes(1);
    score.addSwishes(2);
    score.setScore(125);
    EXPECT_EQ(model->totalShots, 7);
    EXPECT_EQ(model->swishes, 3);
    EXPECT_EQ(model->score, 125);
    model->inShots = 9;
    EXPECT_EQ(score.getInShots(), 9);

    // Without an owner nothing is read or written.
    XJScoreModel lone(nullptr);
    lone.setScore(10);
    // A basket on an ownerless model adds nothing either.
    lone.addBasket(50);
    EXPECT_EQ(lone.getScore(), 0);
    EXPECT_EQ(lone.getAccuracy(), 0);
}

}  // namespace
