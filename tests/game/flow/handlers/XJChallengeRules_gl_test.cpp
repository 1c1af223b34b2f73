// A challenge's book-keeping on a real match of the catalogue, with the test in the place of the
// controller: it numbers the throws as the player does and calls the ball callbacks in a scripted
// order; each case checks attempts, blocking, throwing areas, the score and the one verdict.
#include "game/flow/handlers/XJChallengeRules.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/sprites/Sprite.h"
#include "engine/scene/sprites/SpriteFrameCache.h"
#include "game/match/control/XJGameController.h"
#include "game/match/control/XJPlayer.h"
#include "game/match/control/XJScoreModel.h"
#include "game/match/effects/XJTrail.h"
#include "game/match/model/XJGameConfiguration.h"
#include "game/match/world/XJGame.h"
#include "game/match/world/XJGameContext.h"
#include "game/presentation/hud/XJHUD.h"
#include "tests/assets/GameData.h"
#include "tests/game/flow/handlers/ChallengeLimits.h"
#include "tests/game/flow/handlers/HudReadings.h"
#include "tests/game/match/GameViews.h"
#include "tests/game/match/MatchGLTest.h"
#include "tests/game/match/StartMatch.h"
#include "tests/support/RecordedSounds.h"

namespace {

using challengetest::Limits;

// Stands in for the controller: each start wires the rules to a fresh challenge match, routes the
// match's three ball callbacks into the rules, and counts the verdict callbacks so a case can
// check that exactly one came.
class ChallengeRules : public matchtest::MatchGLTest {
protected:
    void SetUp() override {
        MatchGLTest::SetUp();
        if (HasFatalFailure()) return;
        // Both field sheets are loaded because the cases start challenges on fields of either
        // kind; a fatal failure in the base set-up skips the loading.
        loadFieldSheets({"classic_f", "street_f"});
        if (HasFatalFailure()) return;
    }
    void TearDown() override {
        match_.reset();
        MatchGLTest::TearDown();
    }

    // The challenge `key` of the catalogue with its limits replaced, played in the challenge mode.
    void start(const std::string& key, Limits limits, int spawnAreas = 0) {
        // The copy, not the catalogue item, carries the test's limits; a null copy ends the case
        // with the key in the message.
        auto copy = challengetest::withLimits(key, limits);
        ASSERT_NE(copy, nullptr) << key;
        XJGameConfiguration configuration;
        configuration.fieldItem = copy;
        std::string error;
        match_ = matchtest::startMatch(configuration, XJMatchMode::challenge, &error);
        ASSERT_NE(match_, nullptr) << error;
        // Zero skips the check; a positive count asserts the field's real number of throwing
        // areas, since the one-area and two-area cases depend on it.
        if (spawnAreas > 0) {
            ASSERT_EQ(field().spawnAreas.size(), std::size_t(spawnAreas)) << key;
        }
        // Several cases call start more than once on the same fixture, and the rules object
        // outlives each match, so it is reset before the new controller, sound manager and limits
        // are set.
        rules_.reset();
        rules_.setController(match_.get());
        rules_.setSoundManager(sound_.manager.get());
        rules_.readLimits(field());
        // The verdict callbacks only count, so a case can tell "met once" from "met twice".
        rules_.onMet = [this] { ++met_; };
        rules_.onFailed = [this] { ++failed_; };
        // The match's callbacks forward straight to the rules, so the helpers below reach the
        // rules through the match exactly as the controller's reports would.
        match_->onBallThrown = [this](int n) { rules_.onBallThrown(n); };
        match_->onBallScored = [this](int n, bool clean) { rules_.onBallScored(n, clean); };
        match_->onBallMissed = [this](int n) { rules_.onBallMissed(n); };
    }

    XJFieldModel& field() { return match_->getGame()->getContext()->model.field; }
    XJPlayer& player() { return *match_->getLocalPlayer(); }
    XJScoreModel& score() { return *player().getScoreModel(); }

    // A throw as the player makes it: the ball gets the current number, the counter moves on.
    int throwBall() {
        // The ball's number is the counter before the throw; onBallThrown may rewrite the counter
        // (one-ball attempts put it back to 0), so the returned value, not the counter afterwards,
        // names the ball.
        const int n = player().getThrowCount();
        player().setThrowCount(n + 1);
        match_->onBallThrown(n);
        return n;
    }
    // A basket: the points first, then the callback, as the controller reports it.
    void scoreBall(int n, int points = 50, bool clean = false) {
        // The points land before the callback so a score target is judged with this basket
        // included, e.g. a target of 100 met by one basket of 100.
        score().setScore(score().getScore() + points);
        match_->onBallScored(n, clean);
    }
    void loseBall(int n) { match_->onBallMissed(n); }

    std::shared_ptr<XJGameController> match_;
    XJChallengeRules rules_;
    dk::test::RecordedSounds sound_;
    int met_ = 0;
    int failed_ = 0;
};

// readLimits is called again with the catalogue record itself, so every getter can be compared
// field by field with an unchanged source; after two throws, reset brings back -1 for each
// unlimited value and one ball per attempt.
TEST_F(ChallengeRules, ReadsTheLimitsOfTheFieldRecordAndResetsToTheStartingValues) {
    start("level_04", {});
    const XJFieldModel& f = gamedata::findItem("level_04")->field;
    rules_.readLimits(f);
    EXPECT_EQ(rules_.getTargetBaskets(), f.minBaskets);
    EXPECT_EQ(rules_.getAttemptsLeft(), f.maxAttempts);
    EXPECT_EQ(rules_.getBallsPerAttempt(), f.ballsPerAttempt);
    EXPECT_EQ(rules_.getTargetScore(), f.minScore);
    throwBall();
    throwBall();
    rules_.reset();
    EXPECT_EQ(rules_.getTargetBaskets(), -1);
    EXPECT_EQ(rules_.getBasketsCounted(), 0);
    EXPECT_EQ(rules_.getAttemptsLeft(), -1);
    EXPECT_EQ(rules_.getBallsPerAttempt(), 1);
    EXPECT_EQ(rules_.getTargetScore(), -1);
    EXPECT_FALSE(rules_.isMet());
    EXPECT_FALSE(rules_.isFailed());
    EXPECT_FALSE(rules_.isSecondBallPending());
    EXPECT_EQ(rules_.getBallsInFlight(), 0);
}

TEST_F(ChallengeRules, UnlimitedAttemptsNeverBlockNorResetTheThrowCounter) {
    start("ch_meteors", {.baskets = 3});
    // Twelve throws are numbered 0 to 11 without blocking; eleven lost balls cannot fail a
    // challenge with no attempt limit.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(throwBall(), i);
    EXPECT_FALSE(match_->areThrowsBlocked());
    EXPECT_EQ(rules_.getAttemptsLeft(), -1);
    for (int i = 0; i < 11; ++i) loseBall(i);
    EXPECT_EQ(failed_, 0);
    // A single-area field: every ball counts; the third basket meets the target.
    scoreBall(11);
    for (int i = 0; i < 2; ++i) scoreBall(throwBall());
    EXPECT_EQ(met_, 1);
    EXPECT_TRUE(rules_.isMet());
    EXPECT_EQ(player().getThrowCount(), 14);
}

// Ball 0 is lost and ball 1, from the second area, scores, yet no basket counts: only the first
// ball of each attempt counts here.
TEST_F(ChallengeRules, UnlimitedAttemptsOnATwoAreaFieldCountOnlyTheFirstBall) {
    start("level_04", {.baskets = 1, .ballsPerAttempt = 2}, 2);
    throwBall();
    loseBall(0);
    scoreBall(throwBall());
    EXPECT_EQ(rules_.getBasketsCounted(), 0);
    EXPECT_EQ(met_, 0);
}

// With three one-ball attempts every throw returns 0 and the counter stays at 0; the block comes
// when the third ball leaves, while that ball can still score and meet the target.
TEST_F(ChallengeRules, OneBallAttemptsBlockAtTheLastThrowWhoseBallMayStillMeetTheChallenge) {
    start("ch_meteors", {.baskets = 1, .attempts = 3});
    EXPECT_EQ(throwBall(), 0);
    EXPECT_EQ(player().getThrowCount(), 0) << "every throw is ball 0";
    loseBall(0);
    EXPECT_EQ(throwBall(), 0);
    EXPECT_FALSE(match_->areThrowsBlocked());
    loseBall(0);
    EXPECT_EQ(throwBall(), 0);
    EXPECT_EQ(rules_.getAttemptsLeft(), 0);
    EXPECT_TRUE(match_->areThrowsBlocked()) << "blocked at the third throw, not its landing";
    scoreBall(0);
    EXPECT_EQ(met_, 1);
    EXPECT_EQ(failed_, 0);
}

TEST_F(ChallengeRules, TheLastOfThreeLostBallsFailsTheChallengeOnce) {
    struct Case {
        const char* name;
        bool overlapping;  // all three in the air before the first lands
    };
    // The overlapping case throws all three before any lands, so the verdict must wait until no
    // ball is in flight.
    for (const Case& c : {Case{"one after another", false}, Case{"all in flight", true}}) {
        SCOPED_TRACE(c.name);
        met_ = failed_ = 0;
        start("ch_meteors", {.baskets = 1, .attempts = 3});
        for (int i = 0; i < 3; ++i) {
            throwBall();
            if (!c.overlapping) {
                loseBall(0);
                EXPECT_EQ(failed_, i == 2 ? 1 : 0);
            }
        }
        if (c.overlapping) {
            loseBall(0);
            loseBall(0);
            EXPECT_EQ(failed_, 0) << "a ball is still in flight";
            loseBall(0);
        }
        EXPECT_EQ(failed_, 1);
        EXPECT_TRUE(rules_.isFailed());
        EXPECT_EQ(met_, 0);
        match_.reset();
    }
}

// One attempt of two balls: the first throw uses up the attempt but leaves throws open for the
// second ball, and moves the spawn index from area 0 to area 1.
TEST_F(ChallengeRules, TwoBallAttemptsChargeTheFirstBallAndThrowTheSecondFromTheNextArea) {
    start("level_04", {.baskets = 2, .attempts = 1, .ballsPerAttempt = 2}, 2);
    ASSERT_EQ(field().spawnIndex, 0);
    EXPECT_EQ(throwBall(), 0);
    EXPECT_EQ(rules_.getAttemptsLeft(), 0);
    EXPECT_FALSE(match_->areThrowsBlocked()) << "the second ball is still to throw";
    EXPECT_TRUE(rules_.isSecondBallPending());
    EXPECT_EQ(field().spawnIndex, 1);

    // The second ball blocks further throws, sends the index back to 0 and resets the counter to
    // 0.
    EXPECT_EQ(throwBall(), 1);
    EXPECT_TRUE(match_->areThrowsBlocked());
    EXPECT_FALSE(rules_.isSecondBallPending());
    EXPECT_EQ(field().spawnIndex, 0);
    EXPECT_EQ(player().getThrowCount(), 0);
    // The next ball already waits in area 0, with the trail on it.
    const auto& area = field().spawnAreas[0];
    // The indicator's position plus the visible origin is in field coordinates; it must lie inside
    // area 0 within half a point, with area[0] the upper-left corner and area[1] the lower-right.
    const dk::Vec2 at = player().getBallIndicator()->getPosition() + _director->getVisibleOrigin();
    EXPECT_GE(at.x, area[0].x - 0.5f);
    EXPECT_LE(at.x, area[1].x + 0.5f);
    EXPECT_LE(at.y, area[0].y + 0.5f);
    EXPECT_GE(at.y, area[1].y - 0.5f);
    EXPECT_EQ(match_->getTrail()->getPosition(), player().getBallIndicator()->getPosition());
}

TEST_F(ChallengeRules, TwoBallAttemptsOnASingleAreaFieldWrapTheAreaIndex) {
    // With one area the next-area step wraps back to index 0 after each ball, so both balls come
    // from the same area.
    start("ch_meteors", {.baskets = 2, .attempts = 2, .ballsPerAttempt = 2}, 1);
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(throwBall(), 0);
        EXPECT_EQ(field().spawnIndex, 0) << "one area: the next ball stays in it";
        EXPECT_EQ(throwBall(), 1);
        EXPECT_EQ(field().spawnIndex, 0);
    }
    EXPECT_TRUE(match_->areThrowsBlocked());
    // With one area both balls of an attempt count.
    scoreBall(0);
    scoreBall(1);
    EXPECT_EQ(met_, 1);
}

// One attempt, target 2: the only ball scores once, so throws are blocked, nothing is met or
// failed, and onGameEnded never fires.
TEST_F(ChallengeRules, ALastBallScoringShortOfTheTargetLeavesTheMatchRunningAndBlocked) {
    start("ch_meteors", {.baskets = 2, .attempts = 1});
    bool ended = false;
    match_->onGameEnded = [&ended](bool) { ended = true; };
    scoreBall(throwBall());
    EXPECT_TRUE(match_->areThrowsBlocked());
    EXPECT_EQ(rules_.getBasketsCounted(), 1);
    EXPECT_EQ(met_, 0);
    EXPECT_EQ(failed_, 0) << "only a lost last ball fails";
    EXPECT_FALSE(ended);
}

TEST_F(ChallengeRules, TwoBasketsAfterTheScoreTargetMeetTheChallengeOnce) {
    // Both balls are in the air before either scores; the first basket reaches the target of 100,
    // and the second still counts but brings no second verdict.
    start("ch_meteors", {.score = 100});
    const int a = throwBall();
    const int b = throwBall();
    scoreBall(a, 100);
    EXPECT_EQ(met_, 1);
    scoreBall(b, 50);
    EXPECT_EQ(met_, 1);
    EXPECT_EQ(rules_.getBasketsCounted(), 2) << "counters still move after the verdict";
    EXPECT_EQ(rules_.getBallsInFlight(), 0);
}

TEST_F(ChallengeRules, ALevelChallengesScoreboardCountsDownTheAttempts) {
    // On a level the first scoreboard shows the attempts left, 3 then 2, 1, 0, as each ball is
    // thrown and lost.
    start("level_01", {.baskets = 5, .attempts = 3});
    rules_.updateAttemptsDisplay();
    XJHUD* hud = matchtest::gameHUD(match_->getHUD());
    ASSERT_NE(hud, nullptr);
    ASSERT_NE(hud->getScoreboard(0), nullptr);
    EXPECT_EQ(handlertest::shownScore(hud), 3);
    for (int left : {2, 1, 0}) {
        loseBall(throwBall());
        EXPECT_EQ(handlertest::shownScore(hud), left);
    }
    // A challenge that is not a level keeps its points on the board.
    match_.reset();
    // On a challenge that is not a level, updateAttemptsDisplay leaves the score alone, so it
    // stays 0 after a throw.
    start("ch_meteors", {.baskets = 5, .attempts = 3});
    rules_.updateAttemptsDisplay();
    throwBall();
    EXPECT_EQ(score().getScore(), 0);
}

TEST_F(ChallengeRules, UnlimitedAttemptsOnALevelShowMinusOne) {
    // With no attempt limit the level's scoreboard shows -1.
    start("level_01", {.baskets = 5});
    rules_.updateAttemptsDisplay();
    EXPECT_EQ(handlertest::shownScore(matchtest::gameHUD(match_->getHUD())), -1);
}

TEST_F(ChallengeRules, CleanBasketsOnACleanShotChallengeAddOnePointAndSwish) {
    struct Case {
        const char* key;
        bool clean;
        int points;
        std::vector<std::string> sounds;
    };
    // Only a clean basket on the cleanShot challenge gives one point and a swish; a rim basket
    // there, or a clean one elsewhere, gives neither.
    for (const Case& c :
         {Case{"cleanShot", true, 1, {"swish"}}, Case{"cleanShot", false, 0, {}}, Case{"ch_meteors", true, 0, {}}}) {
        SCOPED_TRACE(std::string(c.key) + (c.clean ? " clean" : " rim"));
        start(c.key, {.baskets = 5});
        sound_.player->calls.clear();
        scoreBall(throwBall(), 0, c.clean);
        EXPECT_EQ(score().getScore(), c.points);
        EXPECT_EQ(sound_.effects(), c.sounds);
        match_.reset();
    }
}

}  // namespace
