// The challenge handler on real matches of the catalogue: the start (mode, limits, the scoreboard of
// a level), the verdicts with their sounds, pictures, completion record and results (the test plays
// the controller's part and feeds the ball callbacks), a replay, and the whole flow from the
// challenge submenu through a match played for real to the results (challenge_met.png).
#include "game/flow/handlers/XJMatchHandlerChallenge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Scheduler.h"
#include "engine/core/base/AutoreleasePool.h"
#include "engine/core/base/AutoreleasePoolManager.h"
#include "engine/core/files/UserDefault.h"
#include "game/gui/XJMenuHeader.h"
#include "game/match/control/XJPlayer.h"
#include "game/match/control/XJScoreModel.h"
#include "game/match/model/XJGameItemCatalog.h"
#include "game/match/world/XJGame.h"
#include "game/menus/model/XJMenuGroup.h"
#include "game/menus/model/XJMenuItem.h"
#include "game/menus/nodes/XJMenuGroupNode.h"
#include "game/menus/nodes/XJMenuItemNode.h"
#include "game/menus/sugar/XJMenuSugar.h"
#include "game/presentation/fields/XJGameplayScene.h"
#include "game/presentation/hud/XJHUD.h"
#include "game/presentation/hud/XJNodeTimer.h"
#include "game/presentation/screens/XJResultsScene.h"
#include "game/services/state/GameState.h"
#include "tests/game/flow/handlers/ChallengeLimits.h"
#include "tests/game/flow/handlers/ChallengeThrows.h"
#include "tests/game/flow/handlers/HandlerTestSupport.h"
#include "tests/game/flow/handlers/HudReadings.h"
#include "tests/game/match/GameViews.h"
#include "varko/utils/Json.h"

namespace {

using challengetest::Limits;

// Fixture for the challenge handler: it keeps the player's statistics aside for the test, starts
// each test with no completed challenges, and gives the test the controller's part through the
// static helpers below.
class ChallengeHandler : public handlertest::HandlerTest {
protected:
    void SetUp() override {
        HandlerTest::SetUp();
        if (HasFatalFailure()) return;
        // The statistics are copied before the list is cleared, so that TearDown can put back
        // exactly what the player had.
        savedStats_ = GameState::getInstance()->stats;
        GameState::getInstance()->stats.completedChallenges.clear();
    }
    // The handlers go first, then the saved statistics come back and are saved again so the stored
    // copy matches them, and each catalogue challenge loses any onCompleted set during the test.
    void TearDown() override {
        handlers.clear();
        GameState::getInstance()->stats = savedStats_;
        GameState::getInstance()->stats.save();
        for (const auto& item : XJGameItemCatalog::getChallenges()) item->onCompleted = nullptr;
        HandlerTest::TearDown();
    }

    // The challenge `key` with its limits replaced, started and on screen.
    std::shared_ptr<XJMatchHandlerChallenge> start(const std::string& key, Limits limits) {
        // withLimits gives a copy of the catalogue item with the limits replaced, or null for an
        // unknown key; EXPECT rather than ASSERT because this helper returns a value, and the null
        // reaches the caller's ASSERT_NE.
        auto copy = challengetest::withLimits(key, limits);
        EXPECT_NE(copy, nullptr) << key;
        if (!copy) return nullptr;
        auto configuration = std::make_shared<XJGameConfiguration>();
        configuration->fieldItem = copy;
        auto handler = makeHandler<XJMatchHandlerChallenge>(configuration);
        handler->run();
        EXPECT_NE(handler->controller, nullptr);
        if (handler->controller) {
            // The handler builds the controller in run(); the test only goes on once its scene is
            // on screen.
            EXPECT_TRUE(runUntilShown(handler->controller->getScene()));
        }
        return handler;
    }

    // The controller's part: a throw numbered as the player numbers it, a basket with its points
    // first, a lost ball.
    static int throwBall(XJMatchHandler& h) {
        // The throw count is raised before onBallThrown and the old count is the ball's number:
        // the first throw sets 1 and reports ball 0, which is why a later test scores ball 0
        // directly.
        XJPlayer& player = *h.controller->getLocalPlayer();
        const int n = player.getThrowCount();
        player.setThrowCount(n + 1);
        h.controller->onBallThrown(n);
        return n;
    }
    static void scoreBall(XJMatchHandler& h, int n, int points = 50, bool clean = false) {
        const auto& score = h.controller->getLocalPlayer()->getScoreModel();
        // Points are added to the score model before onBallScored, so the handler judges with the
        // new score; e.g. a target of 100 is reached by one call with points = 100.
        score->setScore(score->getScore() + points);
        h.controller->onBallScored(n, clean);
    }
    static void loseBall(XJMatchHandler& h, int n) { h.controller->onBallMissed(n); }

    long verdicts(const std::string& name) const {
        // Counts how often the named effect appears among the played sound effects, so a verdict
        // sound played twice reads 2.
        const auto played = sounds->effects();
        return std::count(played.begin(), played.end(), name);
    }
    bool runUntilResults() {
        // At most 600 frames; returns whether the results scene is running by then.
        for (int i = 0; i < 600 && !runningAs<XJResultsScene>(); ++i) tick();
        return runningAs<XJResultsScene>() != nullptr;
    }
    // Match time on the scheduler alone, without drawing.
    void play(double seconds) {
        // Steps of 1/60 s, so play(1.0) gives about sixty scheduler updates; the autorelease pool
        // is emptied after each one because no frame is drawn here.
        for (double t = 0.0; t < seconds; t += 1.0 / 60.0) {
            _director->getScheduler()->update(1.0f / 60.0f);
            dk::AutoreleasePoolManager::getInstance()->getCurrentPool()->clear();
        }
    }

    GameState::GameStats savedStats_;
};

TEST_F(ChallengeHandler, RunStartsTheChallengeModeWithTheLimitsOfItsField) {
    // The limits replace those of level_04; the rules must report them unchanged.
    auto handler = start("level_04", {.baskets = 4, .attempts = 9, .ballsPerAttempt = 2, .score = -1});
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->getMatchMode(), XJMatchMode::challenge);
    EXPECT_EQ(analytics->count("field_selected field_type=level_04"), 1);
    ASSERT_EQ(handler->context->players.size(), 1u);
    EXPECT_EQ(handler->context->players[0], handler->localPlayer);
    const XJChallengeRules& rules = handler->getRules();
    EXPECT_EQ(rules.getTargetBaskets(), 4);
    EXPECT_EQ(rules.getAttemptsLeft(), 9);
    EXPECT_EQ(rules.getBallsPerAttempt(), 2);
    EXPECT_EQ(rules.getTargetScore(), -1);
    // A level's scoreboard shows the attempts from the start.
    ASSERT_NE(matchtest::gameHUD(handler->controller->getHUD())->getScoreboard(0), nullptr);
    // A level's scoreboard shows the attempts left, so 9 at the start and 8 after one throw.
    EXPECT_EQ(handlertest::shownScore(matchtest::gameHUD(handler->controller->getHUD())), 9);
    throwBall(*handler);
    EXPECT_EQ(handlertest::shownScore(matchtest::gameHUD(handler->controller->getHUD())), 8);
}

TEST_F(ChallengeHandler, EachVerdictEndsTheMatchOnceWithItsPictureSoundRecordAndResults) {
    // Each case gives limits for ch_meteors, a script of throws, scores and losses, and whether
    // the challenge ends met.
    struct Case {
        const char* name;
        Limits limits;
        void (*script)(XJMatchHandler&);
        bool met;
    };
    const Case cases[] = {
        {"two balls in flight both score after the score target",
         {.score = 100},
         [](XJMatchHandler& h) {
             // Both balls are thrown before either lands (numbers 0 and 1); the first one's 100
             // points reach the target, and the second basket comes after the verdict.
             const int a = throwBall(h);
             const int b = throwBall(h);
             scoreBall(h, a, 100);
             scoreBall(h, b, 50);
         },
         true},
        {"the third of three one-ball attempts scores",
         {.baskets = 1, .attempts = 3},
         [](XJMatchHandler& h) {
             // One ball per attempt: two attempts lost, the third scores the only basket needed.
             loseBall(h, throwBall(h));
             loseBall(h, throwBall(h));
             scoreBall(h, throwBall(h));
         },
         true},
        {"three one-ball attempts all lost",
         {.baskets = 1, .attempts = 3},
         [](XJMatchHandler& h) {
             // Every attempt of the three is lost, so no basket is ever counted.
             for (int i = 0; i < 3; ++i) loseBall(h, throwBall(h));
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty record, since a met case adds ch_meteors to it.
        GameState::getInstance()->stats.completedChallenges.clear();
        auto handler = start("ch_meteors", c.limits);
        ASSERT_NE(handler, nullptr);
        sounds->player->calls.clear();
        c.script(*handler);
        EXPECT_TRUE(handler->controller->areThrowsBlocked());
        // endKind reads 0 for the win picture and 1 for the lose picture.
        EXPECT_EQ(handlertest::endKind(matchtest::gameHUD(handler->controller->getHUD())), c.met ? 0 : 1);
        EXPECT_EQ(verdicts("win"), c.met ? 1 : 0);
        EXPECT_EQ(verdicts("lose"), c.met ? 0 : 1);
        EXPECT_EQ(handler->isChallengeMet(), c.met);
        EXPECT_EQ(GameState::getInstance()->stats.completedChallenges,
                  c.met ? std::vector<std::string>{"ch_meteors"} : std::vector<std::string>{});
        ASSERT_TRUE(runUntilResults());
        run(0.5);
        EXPECT_EQ(analytics->count(std::string("challenge_finished ch_meteors_met=") + (c.met ? "YES" : "NO")), 1);
        // A ball still in flight after the verdict changes nothing.
        loseBall(*handler, 0);
        EXPECT_EQ(verdicts("win") + verdicts("lose"), 1);
        // Back to the menu, with the analytics lines dropped so the next case counts its own
        // events from zero.
        GUIUtilities::transitionScene(menu.get(), true);
        ASSERT_TRUE(runUntilShown(menu.get()));
        analytics->lines.clear();
    }
}

TEST_F(ChallengeHandler, ALastBallShortOfTheTargetLeavesTheClockToEndTheMatchNotMet) {
    // Two baskets in a single one-ball attempt: after one basket the throws are blocked, but the
    // target can no longer be reached by a throw.
    auto handler = start("ch_meteors", {.baskets = 2, .attempts = 1});
    ASSERT_NE(handler, nullptr);
    bool ended = false;
    // The original callback is kept and called from the wrapper, so the match still ends normally
    // while the test sees when it does.
    const auto endMatch = handler->controller->onGameEnded;
    handler->controller->onGameEnded = [&](bool finished) {
        ended = true;
        endMatch(finished);
    };
    scoreBall(*handler, throwBall(*handler));
    EXPECT_TRUE(handler->controller->areThrowsBlocked());
    play(1.0);
    EXPECT_FALSE(ended) << "the match runs on until its clock ends";
    // Ten seconds left on the clock, so the end comes within the ticks below.
    handler->controller->getGame()->getNodeTimer()->setTime(10);
    // Time up offers bonus time first (ten seconds), then shows its picture.
    for (int i = 0; i < 1500 && !ended; ++i) tick();
    ASSERT_TRUE(ended);
    ASSERT_TRUE(runUntilResults());
    EXPECT_FALSE(handler->isChallengeMet());
    EXPECT_EQ(analytics->count("challenge_finished ch_meteors_met=NO"), 1);
    EXPECT_EQ(verdicts("win") + verdicts("lose"), 0) << "time up sounds no verdict of its own";
    EXPECT_TRUE(GameState::getInstance()->stats.completedChallenges.empty());
}

TEST_F(ChallengeHandler, CleanBasketsOnACleanShotChallengeAddOnePointAndSwish) {
    auto handler = start("cleanShot", {.baskets = 5});
    ASSERT_NE(handler, nullptr);
    sounds->player->calls.clear();
    // Zero points are added by the script; the score of 1 and the swish come from the handler for
    // a clean basket alone.
    scoreBall(*handler, throwBall(*handler), 0, true);
    EXPECT_EQ(handler->controller->getLocalPlayer()->getScoreModel()->getScore(), 1);
    EXPECT_EQ(verdicts("swish"), 1);
    // A basket that is not clean adds nothing and plays no swish.
    scoreBall(*handler, throwBall(*handler), 0, false);
    EXPECT_EQ(handler->controller->getLocalPlayer()->getScoreModel()->getScore(), 1);
    EXPECT_EQ(verdicts("swish"), 1);
}

TEST_F(ChallengeHandler, PlayAgainAfterAMetChallengeStartsAfreshAndKeepsTheRecord) {
    auto handler = start("ch_meteors", {.baskets = 1, .attempts = 3});
    ASSERT_NE(handler, nullptr);
    throwBall(*handler);
    // throwBall returned 0 for the first ball, so ball 0 is the one scored.
    scoreBall(*handler, 0);
    ASSERT_TRUE(handler->isChallengeMet());
    ASSERT_TRUE(runUntilResults());
    // A weak_ptr, so the test's own reference does not keep the first controller alive; lock()
    // gives null once it is gone, which still differs from the new one.
    const std::weak_ptr<XJGameController> first = handler->controller;

    handler->controller->onReplayRequest();
    EXPECT_FALSE(handler->isChallengeMet());
    EXPECT_NE(handler->controller, first.lock());
    const XJChallengeRules& rules = handler->getRules();
    EXPECT_EQ(rules.getAttemptsLeft(), 3);
    EXPECT_EQ(rules.getTargetBaskets(), 1);
    EXPECT_EQ(rules.getBasketsCounted(), 0);
    EXPECT_EQ(rules.getBallsInFlight(), 0);
    EXPECT_FALSE(handler->controller->areThrowsBlocked());
    EXPECT_EQ(GameState::getInstance()->stats.completedChallenges, std::vector<std::string>{"ch_meteors"});
    // The field is selected once at the start and once again on the replay.
    EXPECT_EQ(analytics->count("field_selected field_type=ch_meteors"), 2);
    ASSERT_TRUE(runUntilShown(handler->controller->getScene()));
    loseBall(*handler, throwBall(*handler));
    // The replay's rules count down from 3 again.
    EXPECT_EQ(handler->getRules().getAttemptsLeft(), 2);
}

// The main menu's part: the challenge submenu answers with the configuration and the handler
// starts; then the player throws until the verdict.
class ChallengeFlow : public ChallengeHandler {
protected:
    // The callback holds the caller's handler by reference and fills it only when the submenu
    // answers with play, so that variable must outlive the menu.
    XJMenu* openLevels(const std::string& key, std::shared_ptr<XJMatchHandlerChallenge>& handler) {
        auto configuration = XJGameConfiguration::createDefault();
        XJMenuSugar::GameSettingsOptions options;
        options.configuration = configuration;
        options.callback = [this, configuration, &handler](bool play) {
            if (!play) return;
            handler = makeHandler<XJMatchHandlerChallenge>(configuration);
            handler->run();
        };
        XJMenuSugar::showChallengesMenu(menu->getMenu(), options, XJMenuSugar::obstacleLevels);
        run(0.5);
        XJMenu* levels = menu->getMenu();
        while (levels->getSubmenu()) levels = levels->getSubmenu();
        XJMenuGroupNode* page = levels->getPages().front();
        const auto& items = page->getGroup()->items;
        std::size_t at = 0;
        while (at < items.size() && items[at]->key != key) ++at;
        EXPECT_LT(at, items.size()) << key;
        // Moves the selection forward at most twenty times until the wanted entry is selected.
        for (int guard = 0; guard < 20 && at < items.size() && !items[at]->selected; ++guard) page->selectNext();
        run(0.5);
        return levels;
    }

    // Throws as found, or meant to miss, until the verdict or the clock's end.
    void playUntilVerdict(XJMatchHandlerChallenge& handler, bool aimToMiss) {
        // Up to 120 * 60 steps of 1/60 s, two minutes of match time; one ball is thrown only when
        // play is on, throws are allowed and none is in flight.
        const XJGameItemField layout = gamedata::layoutOf(*handler.configuration->fieldItem);
        XJGameController& match = *handler.controller;
        const auto context = match.getGame()->getContext();
        for (int frame = 0; frame < 120 * 60; ++frame) {
            const XJChallengeRules& rules = handler.getRules();
            if (rules.isMet() || rules.isFailed() || runningAs<XJResultsScene>()) return;
            if (context->state == XJMatchState::playing && !match.areThrowsBlocked() && rules.getBallsInFlight() == 0)
                challengetest::throwFound(match, layout, aimToMiss ? -400.0f : 0.0f);
            play(1.0 / 60.0);
        }
    }
};

TEST_F(ChallengeFlow, AChallengeChosenInTheSubmenuIsPlayedMetRecordedMarkedAndReported) {
    std::shared_ptr<XJMatchHandlerChallenge> handler;
    XJMenu* levels = openLevels("level_01", handler);
    ASSERT_NE(levels, nullptr);
    XJMenuGroupNode* page = levels->getPages().front();
    std::size_t at = 0;
    while (page->getGroup()->items[at]->key != "level_01") ++at;
    XJMenuItemNode* entry = page->getItemNodes()[at];
    // No completed mark before the challenge is played.
    EXPECT_EQ(entry->getCompletedMark(), nullptr);

    // The header's next button makes the submenu answer with play, which runs the callback set up
    // in openLevels.
    dynamic_cast<XJMenuHeader*>(levels->getHeader())->nextPressed();
    ASSERT_NE(handler, nullptr) << "the submenu answered and the match started";
    ASSERT_NE(handler->controller, nullptr);
    ASSERT_TRUE(runUntilShown(handler->controller->getScene()));
    EXPECT_EQ(handler->context->model.field.key, "level_01");
    sounds->player->calls.clear();

    playUntilVerdict(*handler, false);
    ASSERT_TRUE(handler->isChallengeMet());
    EXPECT_EQ(handlertest::endKind(matchtest::gameHUD(handler->controller->getHUD())), 0) << "the win picture";
    EXPECT_EQ(verdicts("win"), 1);
    EXPECT_NE(entry->getCompletedMark(), nullptr) << "the open submenu marks the entry at once";
    std::vector<std::string> stored;
    // The completion record is stored as a JSON list of keys under "gs_chllgs".
    ASSERT_TRUE(varko::jsonToStringVector(dk::UserDefault::getInstance()->getStringForKey("gs_chllgs"), stored));
    EXPECT_EQ(stored, std::vector<std::string>{"level_01"});

    ASSERT_TRUE(runUntilResults());
    run(0.5);
    EXPECT_EQ(analytics->count("challenge_finished level_01_met=YES"), 1);
    EXPECT_TRUE(tick().writePng("challenge_met.png"));
}

TEST_F(ChallengeFlow, AFailedChallengeShowsTheLosePictureAndReportsNo) {
    std::shared_ptr<XJMatchHandlerChallenge> handler;
    XJMenu* levels = openLevels("level_01", handler);
    ASSERT_NE(levels, nullptr);
    dynamic_cast<XJMenuHeader*>(levels->getHeader())->nextPressed();
    ASSERT_NE(handler, nullptr);
    ASSERT_TRUE(runUntilShown(handler->controller->getScene()));
    sounds->player->calls.clear();

    // Throws aimed to miss, until the rules report the challenge failed.
    playUntilVerdict(*handler, true);
    ASSERT_TRUE(handler->getRules().isFailed());
    EXPECT_EQ(handlertest::endKind(matchtest::gameHUD(handler->controller->getHUD())), 1) << "the lose picture";
    EXPECT_EQ(verdicts("lose"), 1);
    EXPECT_TRUE(GameState::getInstance()->stats.completedChallenges.empty());
    ASSERT_TRUE(runUntilResults());
    run(0.5);
    EXPECT_EQ(analytics->count("challenge_finished level_01_met=NO"), 1);
    EXPECT_TRUE(tick().writePng("challenge_failed.png"));
}

}  // namespace
