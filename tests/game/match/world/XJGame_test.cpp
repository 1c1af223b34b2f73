// The match registry: keyed lists where a repeated key keeps both entries, player roles, field
// questions, the winner, clearing, and the checked lookup of the hoop.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/match/control/XJPlayer.h"
#include "game/match/control/XJScoreModel.h"
#include "game/match/model/XJPlayerModel.h"
#include "game/match/world/XJGame.h"
#include "game/match/world/XJGameContext.h"
#include "game/match/world/XJObstacle.h"
#include "game/match/world/XJWorldEdge.h"
#include "game/match/world/XJWorldForce.h"
#include "game/match/world/XJWorldSensor.h"
#include "game/match/world/XJWorldStaticBody.h"

namespace {

// Builds a player model with the given id, kind and score, then initialises the player with the
// shared context and that model. The score defaults to 0, so only the winner test needs to pass
// one.
std::shared_ptr<XJPlayer> makePlayer(const std::shared_ptr<XJGameContext>& context, const std::string& id,
                                     XJPlayerKind kind, int score = 0) {
    auto model = std::make_shared<XJPlayerModel>();
    model->playerId = id;
    model->kind = kind;
    model->score = score;
    auto player = std::make_shared<XJPlayer>();
    player->init(context, model);
    return player;
}

// Makes a default-constructed element of any type that has `setKey` and sets its key. It serves
// for both edges and static bodies.
template <class T>
std::shared_ptr<T> keyed(const std::string& key) {
    auto element = std::make_shared<T>();
    element->setKey(key);
    return element;
}

// Fixture whose constructor hands the shared context to the game. Tests that write
// `context->model` therefore change what `game` answers without calling `setContext` again.
class XJGameTest : public ::testing::Test {
protected:
    XJGameTest() { game.setContext(context); }
    std::shared_ptr<XJGameContext> context = std::make_shared<XJGameContext>();
    XJGame game;
};

// Two entries with the same key are both kept, in the order they were added, while the keyed
// lookup returns the one added later.
TEST_F(XJGameTest, ARepeatedKeyKeepsBothInTheListAndTheLookupAnswersTheLast) {
    auto first = keyed<XJWorldEdge>("EBackboard");
    auto second = keyed<XJWorldEdge>("EBackboard");
    game.addEdge(first);
    game.addEdge(second);
    ASSERT_EQ(game.getEdges().size(), 2u);
    EXPECT_EQ(game.getEdges()[0], first);
    EXPECT_EQ(game.getEdges()[1], second);
    EXPECT_EQ(game.getEdge("EBackboard"), second);

    // The same rule for every keyed list.
    auto b1 = keyed<XJWorldStaticBody>("SBGround");
    auto b2 = keyed<XJWorldStaticBody>("SBGround");
    game.addStaticBody(b1);
    game.addStaticBody(b2);
    EXPECT_EQ(game.getStaticBodies().size(), 2u);
    EXPECT_EQ(game.getStaticBody("SBGround"), b2);

    // Sensors are looked up by the name given with `setName`, not by a key set with `setKey`.
    auto s1 = std::make_shared<XJWorldSensor>();
    auto s2 = std::make_shared<XJWorldSensor>();
    s1->setName("SBasketS01");
    s2->setName("SBasketS01");
    game.addSensor(s1);
    game.addSensor(s2);
    EXPECT_EQ(game.getSensors().size(), 2u);
    EXPECT_EQ(game.getSensor("SBasketS01"), s2);

    // A force takes its key from the definition it is initialised with, so both forces built from
    // this one model answer to "storm".
    XJForceModel wind;
    wind.key = "storm";
    auto f1 = std::make_shared<XJWorldForce>();
    auto f2 = std::make_shared<XJWorldForce>();
    f1->initWithDefinition(wind);
    f2->initWithDefinition(wind);
    game.addForce(f1);
    game.addForce(f2);
    EXPECT_EQ(game.getForces().size(), 2u);
    EXPECT_EQ(game.getForce("storm"), f2);

    // Players are keyed by `playerId`. Two players with the same id but different kinds are still
    // both kept, and the lookup returns the second.
    auto p1 = makePlayer(context, "p", XJPlayerKind::local);
    auto p2 = makePlayer(context, "p", XJPlayerKind::computer);
    game.addPlayer(p1);
    game.addPlayer(p2);
    EXPECT_EQ(game.getPlayers().size(), 2u);
    EXPECT_EQ(game.getPlayer("p"), p2);
}

TEST_F(XJGameTest, AbsentKeysAnswerEmpty) {
    // The one edge added here makes the misses below come from the key, not from an empty list.
    // With no players, neither role is found.
    game.addEdge(keyed<XJWorldEdge>("EGround"));
    EXPECT_EQ(game.getEdge("EBackboard"), nullptr);
    EXPECT_EQ(game.getStaticBody("SBBasketHoop"), nullptr);
    EXPECT_EQ(game.getSensor("SForbidden"), nullptr);
    EXPECT_EQ(game.getForce("storm"), nullptr);
    EXPECT_EQ(game.getPlayer("nobody"), nullptr);
    EXPECT_EQ(game.getLocalPlayer(), nullptr);
    EXPECT_EQ(game.getOpponentPlayer(), nullptr);
    EXPECT_EQ(game.getEdges().size(), 1u);
}

TEST_F(XJGameTest, LocalAndOpponentAreTheLastOfTheirKind) {
    // Each case lists player kinds as raw enum values and the indexes expected to come back as
    // local and opponent. Going by the cases, value 0 fills the local role, value 2 fills the
    // opponent role, value 1 fills neither, and the later of two matches wins, as in `{0, 0}`
    // giving index 1.
    struct Case {
        std::vector<int> kinds;  // XJPlayerKind values
        int local;  // index, -1 for none
        int opponent;  // index, -1 for none
    };
    const Case cases[] = {
        {{2, 0, 0}, 2, 0},
        {{0, 1, 2}, 0, 2},
        {{0, 0}, 1, -1},
        {{1, 2}, -1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.kinds));
        // A fresh registry per case keeps the previous case's players out of the role lookups. The
        // `players` vector keeps the pointers so the test can compare by identity.
        XJGame registry;
        std::vector<std::shared_ptr<XJPlayer>> players;
        for (std::size_t i = 0; i < c.kinds.size(); ++i) {
            players.push_back(makePlayer(context, "p" + std::to_string(i), static_cast<XJPlayerKind>(c.kinds[i])));
            registry.addPlayer(players.back());
        }
        EXPECT_EQ(registry.getLocalPlayer(), c.local < 0 ? nullptr : players[c.local]);
        EXPECT_EQ(registry.getOpponentPlayer(), c.opponent < 0 ? nullptr : players[c.opponent]);
    }
}

TEST_F(XJGameTest, FieldQuestionsFollowTheFieldKey) {
    struct Case {
        const char* key;
        bool level, weird;
    };
    // As expected here, `isLevel` is true when the key contains lowercase "level" anywhere
    // ("supplevel" counts, "Level1" does not). `isWeirdBalls` is true only for exactly
    // "weirdBalls", so a suffix or a capital letter makes it false.
    const Case cases[] = {
        {"level3", true, false},       {"supplevel", true, false},   {"weirdBalls", false, true},
        {"weirdBalls2", false, false}, {"WeirdBalls", false, false}, {"classic", false, false},
        {"Level1", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        context->model.field.key = c.key;
        EXPECT_EQ(game.isLevel(), c.level);
        EXPECT_EQ(game.isWeirdBalls(), c.weird);
    }
    context->model.field.cleanShot = true;
    EXPECT_TRUE(game.isCleanShot());
    context->model.field.cleanShot = false;
    EXPECT_FALSE(game.isCleanShot());

    // A game that was never given a context answers false to all three field questions instead of
    // failing.
    XJGame noContext;
    EXPECT_FALSE(noContext.isLevel());
    EXPECT_FALSE(noContext.isWeirdBalls());
    EXPECT_FALSE(noContext.isCleanShot());
}

TEST_F(XJGameTest, MarkWinnerFlagsOnlyAStrictlyHigherScoreOfTheFirstTwo) {
    struct Case {
        std::vector<int> scores;
        std::vector<bool> winners;
    };
    // Equal scores give no winner; a single player is never a winner; the third entry's 900 is
    // ignored, so player 0's 100 beats player 1's 50.
    const Case cases[] = {
        {{300, 300}, {false, false}},
        {{300, 350}, {false, true}},
        {{350, 300}, {true, false}},
        {{100, 50, 900}, {true, false, false}},  // a third player is not considered
        {{500}, {false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.scores));
        XJGame registry;
        std::vector<std::shared_ptr<XJPlayer>> players;
        for (std::size_t i = 0; i < c.scores.size(); ++i) {
            players.push_back(makePlayer(context, "p" + std::to_string(i),
                                         i == 0 ? XJPlayerKind::local : XJPlayerKind::computer, c.scores[i]));
            registry.addPlayer(players.back());
        }
        registry.markWinner();
        for (std::size_t i = 0; i < players.size(); ++i) EXPECT_EQ(players[i]->isWinner(), c.winners[i]) << i;
    }
}

TEST_F(XJGameTest, BallsInFlightAddUpOverPlayers) {
    auto a = makePlayer(context, "a", XJPlayerKind::local);
    auto b = makePlayer(context, "b", XJPlayerKind::computer);
    a->setBallsInFlight(2);
    b->setBallsInFlight(3);
    game.addPlayer(a);
    game.addPlayer(b);
    // The registry total is the sum over all players: 2 + 3 = 5.
    EXPECT_EQ(game.getBallsInFlight(), 5);
}

TEST_F(XJGameTest, ClearEmptiesEverythingButTheContext) {
    game.addPlayer(makePlayer(context, "a", XJPlayerKind::local));
    game.addEdge(keyed<XJWorldEdge>("EGround"));
    game.addStaticBody(keyed<XJWorldStaticBody>("SBBasketHoop"));
    auto sensor = std::make_shared<XJWorldSensor>();
    sensor->setName("SBasketS01");
    game.addSensor(sensor);
    auto force = std::make_shared<XJWorldForce>();
    force->initWithDefinition(XJForceModel{});
    game.addForce(force);
    game.addObstacle(nullptr);  // nothing to add
    game.setNodeTimer(reinterpret_cast<XJMatchClock*>(&game));

    // Clearing must empty every list and every keyed lookup and drop the node timer, while keeping
    // the context set in the fixture.
    game.clear();
    EXPECT_TRUE(game.getPlayers().empty());
    EXPECT_TRUE(game.getEdges().empty());
    EXPECT_TRUE(game.getStaticBodies().empty());
    EXPECT_TRUE(game.getSensors().empty());
    EXPECT_TRUE(game.getForces().empty());
    EXPECT_TRUE(game.getObstacles().empty());
    EXPECT_EQ(game.getPlayer("a"), nullptr);
    EXPECT_EQ(game.getEdge("EGround"), nullptr);
    EXPECT_EQ(game.getStaticBody("SBBasketHoop"), nullptr);
    EXPECT_EQ(game.getSensor("SBasketS01"), nullptr);
    EXPECT_EQ(game.getForce(""), nullptr);
    EXPECT_EQ(game.getNodeTimer(), nullptr);
    EXPECT_EQ(game.getContext(), context);
}

// `requireStaticBody` throws `XJMissingWorldElement` for an absent key, and its message quotes
// that key. Once the body is added, the same call returns it.
TEST_F(XJGameTest, AWorldWithoutTheHoopRaisesAClearErrorInsteadOfANullBody) {
    game.addStaticBody(keyed<XJWorldStaticBody>("SBGround"));
    try {
        game.requireStaticBody("SBBasketHoop");
        // `FAIL()` ends the test here if nothing was thrown, so the catch block checks only a real
        // error.
        FAIL() << "no error raised";
    } catch (const XJMissingWorldElement& e) {
        EXPECT_NE(std::string(e.what()).find("\"SBBasketHoop\""), std::string::npos) << e.what();
    }
    auto hoop = keyed<XJWorldStaticBody>("SBBasketHoop");
    game.addStaticBody(hoop);
    EXPECT_EQ(game.requireStaticBody("SBBasketHoop"), hoop);
}

}  // namespace
