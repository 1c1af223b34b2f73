// Every challenge of the catalogue played for real, headless, by a player who finds each throw as
// the computer opponent does: from the ball's release point it tries apex points above the basket
// on a copy of the field's static world and throws the first whose ball goes in, then plays the
// match frame by frame under the challenge's rules. Each challenge must be met before its clock
// ends; a challenge that cannot be met under these rules is a catalogue fault.
#include <gtest/gtest.h>
#include <cstdint>
#include <cstdlib>
#include <random>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Scheduler.h"
#include "engine/core/base/AutoreleasePool.h"
#include "engine/core/base/AutoreleasePoolManager.h"
#include "engine/scene/sprites/Sprite.h"
#include "engine/scene/sprites/SpriteFrameCache.h"
#include "game/flow/handlers/XJChallengeRules.h"
#include "game/match/control/XJGameController.h"
#include "game/match/control/XJPlayer.h"
#include "game/match/control/XJScoreModel.h"
#include "game/match/effects/TargetActor.h"
#include "game/match/model/XJGameConfiguration.h"
#include "game/match/support/XJUtilities.h"
#include "game/match/world/XJGame.h"
#include "game/match/world/XJGameContext.h"
#include "game/presentation/hud/XJNodeTimer.h"
#include "tests/assets/GameData.h"
#include "tests/game/flow/handlers/ChallengeThrows.h"
#include "tests/game/match/MatchGLTest.h"
#include "tests/game/match/StartMatch.h"

namespace {

using challengetest::findApex;
using challengetest::shiftBasket;
using gamedata::Point;

std::vector<std::string> challengeKeys() {
    std::vector<std::string> keys;
    for (const auto& item : gamedata::challenges()) keys.push_back(item->key);
    return keys;
}

class ChallengeReachability : public matchtest::MatchGLTest, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        MatchGLTest::SetUp();
        if (HasFatalFailure()) return;
        loadFieldSheets({"classic_f", "street_f"});
        if (HasFatalFailure()) return;
    }
    void TearDown() override {
        match_.reset();
        MatchGLTest::TearDown();
    }

    std::shared_ptr<XJGameController> match_;
};

TEST_P(ChallengeReachability, IsMetBeforeItsClockEnds) {
    auto item = gamedata::findItem(GetParam());
    ASSERT_NE(item, nullptr);
    const XJGameItemField layout = gamedata::layoutOf(*item);
    const XJStaticBodyModel* layoutHoop = gamedata::staticBody(layout, "SBBasketHoop");
    ASSERT_NE(layoutHoop, nullptr);

    // The moving hoop and the spawn points draw at random: a fixed seed makes the run repeatable.
    std::srand(7);
    auto generator = std::make_shared<std::mt19937>(7u);
    XJUtilities::setRandomSource([generator] { return static_cast<std::uint32_t>((*generator)()); });

    XJGameConfiguration configuration;
    configuration.fieldItem = item;
    std::string error;
    match_ = matchtest::startMatch(configuration, XJMatchMode::challenge, &error);
    ASSERT_NE(match_, nullptr) << error;
    XJGameController& match = *match_;
    const auto context = match.getGame()->getContext();
    const float gravity = context->model.field.gravity;

    XJChallengeRules rules;
    rules.setController(&match);
    rules.readLimits(context->model.field);
    bool ended = false;
    int timeLeft = -1;
    rules.onMet = [&] {
        timeLeft = match.getGame()->getNodeTimer()->getTime();
        match.setThrowsBlocked(true);
        match.clockTimerStop();
    };
    rules.onFailed = [&] { match.setThrowsBlocked(true); };
    match.onBallThrown = [&](int n) { rules.onBallThrown(n); };
    match.onBallScored = [&](int n, bool clean) { rules.onBallScored(n, clean); };
    match.onBallMissed = [&](int n) { rules.onBallMissed(n); };
    match.onGameEnded = [&](bool) { ended = true; };
    rules.updateAttemptsDisplay();

    // A streak of baskets is timed in milliseconds: on the frames' fixed step, not on how long a busy
    // machine took to compute them.
    std::uint64_t frames = 0;
    for (const auto& player : match.getGame()->getPlayers())
        player->getScoreModel()->setClock([&frames] { return frames * 1000 / 60; });

    // The scene's entrance needs drawn frames; from then on the match runs on its scheduler alone. The
    // frames advance a fixed step, so a moving hoop stands where it stands whatever the machine's speed.
    _director->setFixedDeltaTime(1.0f / 60.0f);
    for (int i = 0; i < 120 && context->state == XJMatchState::created; ++i, ++frames) _director->mainLoop();
    _director->setFixedDeltaTime(0.0f);
    ASSERT_NE(context->state, XJMatchState::created) << "the match scene never came on screen";

    const int maxFrames = (context->model.field.maxTime + 10) * 60;
    int throws = 0;
    for (int frame = 0; frame < maxFrames && !ended && !rules.isMet() && !rules.isFailed(); ++frame) {
        auto player = match.getLocalPlayer();
        // One ball at a time, thrown from where the match placed it as soon as the one before went in
        // or was lost, as a player keeps a streak going.
        if (context->state == XJMatchState::playing && !match.areThrowsBlocked() && rules.getBallsInFlight() == 0 &&
            player->canThrow()) {
            const Point offset = match.getBasketPosition() - Point(layoutHoop->x, layoutHoop->y);
            const Point release = player->getBallIndicator()->getPosition() + _director->getVisibleOrigin();
            const Point apex = findApex(shiftBasket(layout, offset), gravity, release);
            match.getAimMarker()->setPosition(apex - _director->getVisibleOrigin());
            match.onTouchEnded(nullptr, nullptr);
            ++throws;
        }
        _director->getScheduler()->update(1.0f / 60.0f);
        ++frames;
        dk::AutoreleasePoolManager::getInstance()->getCurrentPool()->clear();
    }
    EXPECT_TRUE(rules.isMet()) << GetParam() << ": " << rules.getBasketsCounted() << " of " << rules.getTargetBaskets()
                               << " baskets, score target " << rules.getTargetScore() << ", " << rules.getAttemptsLeft()
                               << " attempts left after " << throws << " throws" << (rules.isFailed() ? ", failed" : "")
                               << (ended ? ", clock ended" : "");
    if (rules.isMet()) {
        EXPECT_GT(timeLeft, 0);
    }
    if (rules.isMet())
        std::printf("%s: met with %.2f s left after %d throws\n", GetParam().c_str(), timeLeft / 100.0, throws);
}

INSTANTIATE_TEST_SUITE_P(Catalogue, ChallengeReachability, ::testing::ValuesIn(challengeKeys()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
