// The online handler's matches without a second device, over the real loopback pair, on a
// small offscreen context (the design resolution stays 1500 x 750) at a fixed 1/64 s step, with
// a short match clock: the match against the computer from the menu's request to the results and a
// replay on a new pair (computer_results.png), no pair to play on, and the substitute opponent after
// the wait estimate's delay, with its versus screen (substitute_versus.png), its id, a search without
// a substitute, leaving before the game, and its rematch answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/core/files/FileUtils.h"
#include "engine/core/files/UserDefault.h"
#include "engine/scene/sprites/Sprite.h"
#include "engine/scene/sprites/SpriteFrameCache.h"
#include "game/flow/FakeOpponentNames.h"
#include "game/flow/handlers/XJMatchHandlerOnline.h"
#include "game/gui/GUIButton.h"
#include "game/gui/GUILabel.h"
#include "game/match/control/XJPlayer.h"
#include "game/match/control/XJScoreModel.h"
#include "game/match/model/XJGameItemCatalog.h"
#include "game/match/online/XJMultiplayerMatch.h"
#include "game/match/support/XJTextKeys.h"
#include "game/match/support/XJUtilities.h"
#include "game/match/world/XJGame.h"
#include "game/presentation/fields/XJGameplayScene.h"
#include "game/presentation/screens/XJResultsScene.h"
#include "game/presentation/screens/XJVersusPlayer.h"
#include "game/presentation/screens/XJVersusScene.h"
#include "game/services/state/GameState.h"
#include "game/services/state/XJSettings.h"
#include "tests/game/flow/handlers/OnlineHandlerTest.h"
#include "tests/support/TestPaths.h"
#include "varko/multiplayer/MultiplayerLoopback.h"

namespace {

using onlinetest::OnlineState;
using varko::multiplayer::MultiplayerLoopback;
using varko::multiplayer::MultiplayerMatch;

// Seconds on the match clock: enough for the computer to throw a few times.
constexpr int kMatchSeconds = 5;

// A real loopback service that counts the pairings asked of it.
class CountingLoopback : public varko::multiplayer::MultiplayerServiceLoopback {
public:
    using MatchRequest = varko::multiplayer::MatchRequest;

    // Plain matchmaking is forwarded without counting, so `pairings` only ever reflects auto-match
    // requests, which is the path the handler uses for the loopback pair.
    void findMatch(const MatchRequest& request, const MatchCallback& callback) override {
        real->findMatch(request, callback);
    }
    void findAutoMatch(const MatchRequest& request, const MatchCallback& callback) override {
        // The count rises before forwarding, so a request counts even if its callback has not yet
        // come. Tests that check `pairings == 1` therefore see the request itself, not its answer.
        ++pairings;
        real->findAutoMatch(request, callback);
    }
    void cancelAutoMatch() override { real->cancelAutoMatch(); }
    void finishAutoMatch() override { real->finishAutoMatch(); }
    void addPlayersToMatch(MultiplayerMatch* match, const MatchRequest& request,
                           const ErrorCallback& callback) override {
        real->addPlayersToMatch(match, request, callback);
    }
    std::shared_ptr<MultiplayerMatch> getCurrentMatch() override { return real->getCurrentMatch(); }
    void addListener(varko::multiplayer::MultiplayerServiceListener* listener) override { real->addListener(listener); }
    void removeListener(varko::multiplayer::MultiplayerServiceListener* listener) override {
        real->removeListener(listener);
    }
    void setPlayerAlias(const std::string& alias) override { real->setPlayerAlias(alias); }

    // Each counting wrapper builds its own loopback service when constructed, and every override
    // forwards to it. Tests read `real->getPlayerID()` to tell which side of the pair a player
    // model was bound to.
    std::shared_ptr<MultiplayerLoopback> real = MultiplayerLoopback::create();
    // Tests reset this by hand when they start several handlers in one test, as the leaving test
    // does between its two cases.
    int pairings = 0;
};

// Swaps the services, settings, statistics and writable store the online handler reads for ones of
// the test's own. TearDown restores each kept value, so tests do not leak results or used handles
// into one another.
class FallbackMatchTest : public onlinetest::OnlineHandlerTest {
protected:
    void SetUp() override {
        OnlineHandlerTest::SetUp();
        // If the base set-up already failed, nothing here is swapped. TearDown then puts back
        // default-constructed kept values.
        if (HasFatalFailure()) return;
        // Statistics and the used handles go to a store of the test's own.
        keptWritablePath_ = dk::FileUtils::getInstance()->getWritablePath();
        // The shared user-default instance is destroyed before the path changes, so the next
        // instance is created over the temporary store and not the one it last read.
        dk::UserDefault::destroyInstance();
        dk::FileUtils::getInstance()->setWritablePath(dk::test::makeTempDir("online-fallback") + "/");
        keptStats_ = GameState::getInstance()->stats;
        // Statistics start from zero, so `machineGames()` and the online counters in a test count
        // only that test's results.
        GameState::getInstance()->stats = GameState::GameStats{};

        auto* facade = ExternalService::getInstance();
        keptSettings_ = facade->settings;
        // A fresh settings object starts with an empty `usedBots` list, so the substitute's handle
        // draws do not depend on earlier tests.
        facade->settings = std::make_shared<XJSettings>();
        keptLoopback_ = facade->loopbackServices;
        loopback = {std::make_shared<CountingLoopback>(), std::make_shared<CountingLoopback>()};
        // Two wrappers form the loopback pair. In the tests, index 0 is bound to the local player
        // and index 1 to the opponent, as the player-id checks show.
        facade->loopbackServices = {loopback[0], loopback[1]};

        // A copy of the field with a short clock; the catalogue's own item stays as it is.
        ASSERT_NE(configuration->fieldItem, nullptr);
        // The field item is copied, then shortened to `kMatchSeconds`. Only this configuration
        // points at the copy, so other users of the catalogue still see the full clock.
        auto shortField = std::make_shared<XJGameItemField>(*configuration->fieldItem);
        shortField->field.maxTime = kMatchSeconds;
        configuration->fieldItem = shortField;
    }

    void TearDown() override {
        // The random source, replaced by the seeded tests, is put back first, before the base
        // tear-down runs any further code.
        XJUtilities::setRandomSource(nullptr);
        OnlineHandlerTest::TearDown();
        auto* facade = ExternalService::getInstance();
        facade->loopbackServices = keptLoopback_;
        facade->settings = keptSettings_;
        GameState::getInstance()->stats = keptStats_;
        // As in SetUp, the user-default instance is dropped before the path is restored, so the
        // next one reads the original store.
        dk::UserDefault::destroyInstance();
        dk::FileUtils::getInstance()->setWritablePath(keptWritablePath_);
    }

    using OnlineHandlerTest::start;
    XJMatchHandlerOnline& start(const XJMultiplayerRequest& request, bool vsComputer) {
        // The flag is set on the shared configuration before the base `start` builds the handler,
        // which reads it when choosing between the computer and a search.
        configuration->vsComputer = vsComputer;
        return start(request);
    }

    // Frames until `done` holds, at most `seconds` long.
    bool runUntil(const std::function<bool()>& done, double seconds) {
        // `done` is checked before each frame, so at most `seconds / kStep` frames run. The final
        // check lets a condition that became true on the last frame still count.
        for (double t = 0.0; t < seconds && !done(); t += kStep) tick();
        return done();
    }
    // A press of a footer button of the results (0 play again, 1 main menu).
    void pressFooter(XJResultsScene* results, std::size_t index) {
        ASSERT_NE(results, nullptr);
        ASSERT_GT(results->getFooterButtons().size(), index);
        // `ASSERT_GT` above guarantees the index is in range before this lookup.
        const dk::Node* button = results->getFooterButtons()[index];
        const dk::Size size = button->getContentSize();
        // The button's centre is converted to world coordinates and tapped. The press goes through
        // the real touch path rather than calling the button's handler directly.
        const dk::Vec2 centre = button->convertNodeToWorld(dk::Vec2(size.width / 2, size.height / 2));
        tap(centre);
    }

    const std::shared_ptr<XJPlayerModel>& opponentModel() const {
        // `at(1)` throws if only the local record exists. Callers first assert that two records
        // are present.
        return handler->getPlayers().at(1)->handshake.player;
    }
    static std::string shownFrame(dk::Node* avatar) {
        auto* sprite = dynamic_cast<dk::Sprite*>(avatar);
        // A non-sprite avatar yields an empty string, so the assertion fails with a value distinct
        // from either picture name.
        if (!sprite) return "";
        return sprite->isFrameDisplayed(dk::SpriteFrameCache::getInstance()->getSpriteFrameByName("avatarComputer.png"))
            ? "avatarComputer.png"
            : "another picture";
    }
    // Recorded analytics events of that name, whatever their parameters.
    long eventsNamed(const std::string& name) const {
        return std::count_if(analytics->lines.begin(), analytics->lines.end(), [&name](const std::string& line) {
            // A line counts if it is exactly the name, or the name followed by a space and
            // parameters. For example, "online_multiplayer isFake=YES" counts for
            // "online_multiplayer", but "online_multiplayer_x" does not.
            return line == name || line.rfind(name + " ", 0) == 0;
        });
    }
    // The scheduler alone until `done` holds, at most `seconds` long.
    bool advanceUntil(const std::function<bool()>& done, double seconds) {
        // Only the scheduler is updated, with no frames drawn. Timers such as the 30 s substitute
        // delay advance cheaply, but scene switches that need a frame do not happen here.
        for (double t = 0.0; t < seconds && !done(); t += kStep) _director->getScheduler()->update(float(kStep));
        return done();
    }
    static const GameState::GameStats& stats() { return GameState::getInstance()->stats; }
    // Wins, draws and losses against the machine together give the number of computer games
    // recorded.
    static int machineGames() { return stats().machineWins + stats().machineDraws + stats().machineLosses; }

    std::vector<std::shared_ptr<CountingLoopback>> loopback;

private:
    // These four fields hold the values swapped out in SetUp; TearDown restores each one.
    std::string keptWritablePath_;
    GameState::GameStats keptStats_;
    std::shared_ptr<XJSettings> keptSettings_;
    std::vector<std::shared_ptr<varko::multiplayer::MultiplayerServiceLoopback>> keptLoopback_;
};

TEST_F(FallbackMatchTest, AgainstTheComputerNothingIsSearchedAndTheOpponentIsTheLocalisedComputer) {
    XJMatchHandlerOnline& online = start(amateur(), true);
    EXPECT_EQ(online.versusScene, nullptr) << "no versus screen";
    EXPECT_TRUE(service->searches.empty()) << "no search";
    EXPECT_TRUE(web.starts.empty());
    EXPECT_TRUE(web.ends.empty()) << "no web event";
    // Against the computer no search is made. The loopback pair is requested during `start`
    // itself, before any frame runs.
    EXPECT_EQ(loopback[0]->pairings, 1) << "the pair is asked for at once";

    ASSERT_EQ(online.getPlayers().size(), 2u);
    const auto& opponent = opponentModel();
    EXPECT_EQ(opponent->alias, "Computer");
    EXPECT_EQ(opponent->kind, XJPlayerKind::computer);
    EXPECT_EQ(shownFrame(opponent->getAvatar()), "avatarComputer.png");
    ASSERT_NE(opponent->ball, nullptr);
    EXPECT_EQ(opponent->ball->key, XJGameItemCatalog::getBalls().front()->body.key) << "the catalogue's first ball";
    const auto& record = *online.getPlayers()[1];
    EXPECT_EQ(record.stage, 2);
    EXPECT_TRUE(record.connected);
    EXPECT_EQ(record.match, nullptr);
    EXPECT_GE(record.handshake.random1, 1);
    // Both handshake numbers must lie in 1..100000. The run test gives the peer 99999 and the
    // local player 1 to force an order within that range.
    EXPECT_LE(record.handshake.random1, 100000);
    EXPECT_GE(record.handshake.random2, 1);
    EXPECT_LE(record.handshake.random2, 100000);
    ASSERT_NE(online.context, nullptr);
    EXPECT_EQ(online.context->players,
              (std::vector<std::shared_ptr<XJPlayerModel>>{online.getLocalPlayerState()->handshake.player, opponent}));
    EXPECT_EQ(online.getLocalPlayerState()->handshake.model.field.maxTime, kMatchSeconds)
        << "the first record plays the freshly built model";
    EXPECT_EQ(online.controller, nullptr) << "the pair answers on a later turn";

    // One tenth of a second lets the loopback pair's answer arrive, after which the controller
    // exists.
    run(0.1);
    ASSERT_NE(online.controller, nullptr);
    EXPECT_EQ(online.getOnlineState(), OnlineState::Playing);
    EXPECT_EQ(online.getMatchMode(), XJMatchMode::computer);
    EXPECT_EQ(eventsNamed("online_multiplayer"), 0);
    const auto& local = online.context->players[0];
    EXPECT_EQ(local->kind, XJPlayerKind::local);
    EXPECT_EQ(local->playerId, loopback[0]->real->getPlayerID());
    ASSERT_NE(local->match, nullptr);
    EXPECT_EQ(local->match, online.getLocalPlayerState()->match);
    // The local player's wrapper holds the match the first loopback service currently reports, so
    // the game is played over the real pair.
    EXPECT_EQ(local->match->getMatch(), loopback[0]->getCurrentMatch());
    EXPECT_EQ(opponent->playerId, loopback[1]->real->getPlayerID());
    ASSERT_NE(opponent->match, nullptr);
    EXPECT_EQ(opponent->match->getMatch(), loopback[1]->getCurrentMatch());
    EXPECT_EQ(online.getPlayers()[1]->match, nullptr) << "the opponent's record keeps no wrapper";
    EXPECT_EQ(online.controller->getOpponents().size(), 1u) << "the computer plays the second model";
}

TEST_F(FallbackMatchTest, WithoutALoopbackPairThePlayerIsToldAndLeaves) {
    // With no loopback services, the handler cannot pair itself and must report the failure
    // instead.
    ExternalService::getInstance()->loopbackServices.clear();
    XJMatchHandlerOnline& online = start(amateur(), true);
    run(0.5);
    XJAlert* alert = topAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->getTitle(), "ERROR");
    EXPECT_EQ(alert->getMessage(), XJUtilities::localize(XJTextKeys::online_connection_lost, true));
    EXPECT_EQ(online.controller, nullptr);
    // Closing the alert is what leads back to the menu; no game is ever recorded.
    alert->pressButton(0);
    ASSERT_TRUE(runUntilShown(menu.get()));
    EXPECT_EQ(online.controller, nullptr) << "no game";
    EXPECT_EQ(machineGames(), 0);
}

TEST_F(FallbackMatchTest, TheComputerMatchPlaysToTheResultsAndAReplayIsANewMatchOnANewPair) {
    // A replayable match: the computer's difficulty, release points and pauses come from these.
    const unsigned seed = 2;
    XJUtilities::setRandomSource([engine = std::make_shared<std::mt19937>(seed)] { return (*engine)(); });
    // The C library generator is seeded as well as the handler's source, so both random paths the
    // match uses are fixed.
    std::srand(seed);
    XJMatchHandlerOnline& online = start(amateur(), true);
    ASSERT_TRUE(runUntil([&] { return online.controller != nullptr; }, 1.0));
    auto match = online.controller;
    ASSERT_TRUE(runUntilShown(match->getScene()));
    const auto opponent = match->getGame()->getOpponentPlayer();
    const auto local = match->getGame()->getLocalPlayer();
    ASSERT_NE(opponent, nullptr);
    ASSERT_NE(local, nullptr);

    // The countdown, then the clock; the computer throws while it runs.
    ASSERT_TRUE(runUntil([&] { return match->getState() == XJMatchState::timeUp; }, 4.0 + kMatchSeconds + 2.0));
    EXPECT_GE(opponent->getThrowCount(), 1) << "the computer throws";
    EXPECT_EQ(local->getThrowCount(), 0);

    // Read after time-up but before the results appear, so the comparison below sees exactly the
    // one result recorded when the game finishes.
    const int before = machineGames();
    ASSERT_TRUE(runUntil([&] { return runningAs<XJResultsScene>() != nullptr; }, 6.0));
    auto* results = runningAs<XJResultsScene>();
    EXPECT_EQ(online.getOnlineState(), OnlineState::Ended);

    // One side wins, or both tie, by the scores.
    const int mine = local->getScoreModel()->getScore();
    const int theirs = opponent->getScoreModel()->getScore();
    EXPECT_EQ(local->isWinner(), mine > theirs);
    EXPECT_EQ(opponent->isWinner(), theirs > mine);
    EXPECT_EQ(machineGames(), before + 1);
    EXPECT_EQ(stats().machineWins, mine > theirs ? 1 : 0);
    EXPECT_EQ(stats().machineLosses, theirs > mine ? 1 : 0);
    EXPECT_EQ(stats().machineDraws, mine == theirs ? 1 : 0);
    EXPECT_EQ(stats().onlineWins + stats().onlineLosses + stats().onlineDraws, 0);
    // The sound effect's name is the verdict. Its count of one shows the sound played once for
    // this result.
    const std::string verdict = mine > theirs ? "win" : theirs > mine ? "lose" : "tie";
    const auto effects = sounds->effects();
    EXPECT_EQ(std::count(effects.begin(), effects.end(), verdict), 1) << "the verdict sound";
    run(2.0);  // the panels' entrance
    EXPECT_TRUE(tick().writePng("computer_results.png"));

    // Play again: a new opponent, new random numbers, a new loopback pair, a new game.
    const auto oldRecord = online.getPlayers().at(1);
    const auto oldLocal = online.getLocalPlayerState();
    // The old record, local state and loopback match are kept so the replay can be shown to build
    // new ones rather than reuse them.
    const auto oldPair = loopback[0]->getCurrentMatch();
    pressFooter(results, 0);
    // The wait needs a controller that is both present and different from the finished one. A
    // cleared controller alone does not end it.
    ASSERT_TRUE(runUntil([&] { return online.controller != match && online.controller != nullptr; }, 1.0));
    ASSERT_EQ(online.getPlayers().size(), 2u);
    EXPECT_NE(online.getPlayers()[1], oldRecord);
    EXPECT_NE(online.getPlayers()[1]->handshake.player, oldRecord->handshake.player);
    EXPECT_NE(online.getLocalPlayerState(), oldLocal);
    EXPECT_NE(std::make_pair(online.getLocalPlayerState()->handshake.random1,
                             online.getLocalPlayerState()->handshake.random2),
              std::make_pair(oldLocal->handshake.random1, oldLocal->handshake.random2));
    EXPECT_NE(std::make_pair(online.getPlayers()[1]->handshake.random1, online.getPlayers()[1]->handshake.random2),
              std::make_pair(oldRecord->handshake.random1, oldRecord->handshake.random2));
    // The replay asks the first loopback service for a second pairing, and the new pair differs
    // from the old one.
    EXPECT_EQ(loopback[0]->pairings, 2);
    EXPECT_NE(loopback[0]->getCurrentMatch(), oldPair);
    EXPECT_EQ(online.getLocalPlayerState()->match->getMatch(), loopback[0]->getCurrentMatch());
    EXPECT_EQ(online.getMatchMode(), XJMatchMode::computer);
    EXPECT_EQ(online.getOnlineState(), OnlineState::Playing);
    EXPECT_TRUE(web.ends.empty());
    EXPECT_TRUE(service->searches.empty());

    // Leaving through the pause menu's way out records nothing more.
    match = online.controller;
    ASSERT_TRUE(runUntilShown(match->getScene()));
    // `stopGame` leaves unfinished, so the machine counter stays at the value from the first game.
    match->stopGame();
    ASSERT_TRUE(runUntilShown(menu.get()));
    EXPECT_EQ(machineGames(), before + 1);
}

TEST_F(FallbackMatchTest, TheSubstituteComesAfterTheDelayIsShownAtOnceAndPlaysFourSecondsLater) {
    XJMatchHandlerOnline& online = start(amateur(), false);
    ASSERT_EQ(service->searches.size(), 1u);
    web.answer(100, true);  // a long wait: the substitute after 30 s
    ASSERT_EQ(online.getFallbackDelay(), 30);
    // Just under the 30 s delay: no end event, no second record.
    advance(29.9);
    EXPECT_TRUE(web.ends.empty());
    EXPECT_EQ(online.getPlayers().size(), 1u);

    // The 0.2 s window straddles the 30 s mark, so the substitute must arrive within one scheduler
    // step around it.
    ASSERT_TRUE(advanceUntil([&] { return online.getPlayers().size() == 2; }, 0.2));
    EXPECT_EQ(web.ends, std::vector<XJNetworkUtils::Reason>{XJNetworkUtils::REASON_BOT});
    EXPECT_EQ(service->cancels, 1) << "the search is stopped";
    ASSERT_EQ(online.getPlayers().size(), 2u);
    const auto opponent = opponentModel();
    EXPECT_EQ(opponent->kind, XJPlayerKind::computer);
    EXPECT_NE(opponent->alias, "Computer");
    EXPECT_TRUE(std::find(fakeOpponentNames.begin(), fakeOpponentNames.end(), opponent->playerId) !=
                fakeOpponentNames.end())
        << opponent->playerId;
    ASSERT_NE(online.versusScene, nullptr);
    ASSERT_EQ(online.versusScene->getPlayers().size(), 2u);
    EXPECT_EQ(online.versusScene->getPlayers()[1]->getModel(), opponent) << "on the versus screen at once";
    // The substitute is shown at once, but the loopback pair is not yet requested.
    EXPECT_EQ(loopback[0]->pairings, 0);
    run(1.0);
    EXPECT_TRUE(tick().writePng("substitute_versus.png"));

    // 1.5 s + 2.5 s after the substitute came, the pair; the game on the next turns.
    advance(3.9 - 1.0 - kStep);
    EXPECT_EQ(loopback[0]->pairings, 0);
    EXPECT_EQ(online.controller, nullptr);
    advance(0.2);
    EXPECT_EQ(loopback[0]->pairings, 1);
    // The pair answers on a later turn; another tenth of a second lets the controller appear.
    advance(0.1);
    ASSERT_NE(online.controller, nullptr);
    EXPECT_EQ(online.getMatchMode(), XJMatchMode::onlineSubstitute);
    EXPECT_EQ(online.getOnlineState(), OnlineState::Playing);
    EXPECT_EQ(analytics->count("online_multiplayer isFake=YES"), 1);
    EXPECT_EQ(opponent->playerId, loopback[1]->real->getPlayerID());
    EXPECT_EQ(online.context->players.at(0)->playerId, loopback[0]->real->getPlayerID());
    EXPECT_EQ(web.ends.size(), 1u) << "one end event";
}

TEST_F(FallbackMatchTest, ASubstituteWhoseIdIsTheLocalPlayersIsDrawnAgain) {
    XJMatchHandlerOnline& online = start(amateur(), false);
    // Every handle used but one, which is also the local player's id.
    const std::int32_t only = 17;
    auto& used = ExternalService::getInstance()->settings->usedBots;
    used.clear();
    for (std::int32_t i = 0; i < std::int32_t(kFakeOpponentCount); ++i) {
        // Every handle except number 17 is marked used, and the local player is then given handle
        // 17's name. The only unused handle therefore clashes with the local id.
        if (i != only) used.push_back(i);
    }
    online.getLocalPlayerState()->handshake.player->playerId = std::string(fakeOpponentNames[only]);

    const auto record = online.createSubstitutePlayer(false);
    ASSERT_NE(record, nullptr);
    EXPECT_NE(record->handshake.player->playerId, fakeOpponentNames[only]);
    EXPECT_EQ(record->handshake.player->kind, XJPlayerKind::computer);
    // The clashing handle was drawn, then the list was cut to its ten newest and one more drawn.
    ASSERT_EQ(used.size(), 11u);
    EXPECT_EQ(used.front(), only);
    EXPECT_EQ(fakeOpponentNames[std::size_t(used.back())], record->handshake.player->playerId);
}

TEST_F(FallbackMatchTest, WithoutASubstituteAllowedNoTimerIsSet) {
    // The estimate says no: neither its answer nor a later arming sets the timer.
    XJMatchHandlerOnline& online = start(amateur(), false);
    web.answer(45, false);
    // Arming the timer by hand after a "no" answer must still leave it unset.
    online.startFallbackTimeout();
    advance(60.0);
    EXPECT_EQ(online.getPlayers().size(), 1u);
    EXPECT_TRUE(web.ends.empty());
    EXPECT_EQ(service->cancels, 0);
    // The first handler's timer is cancelled and the handler leaves before a second one starts in
    // the same test.
    online.cancelFallbackTimeout();
    online.exit(false);
    run(0.5);

    // A request that never allows one.
    const auto professional = XJGameItemCatalog::getOnlineLevels().at(1)->request;
    // This asserted premise guarantees the second level's request forbids a substitute; otherwise
    // the 31 s wait could rightly bring one.
    ASSERT_FALSE(professional.allowBot);
    XJMatchHandlerOnline& other = start(professional, false);
    other.startFallbackTimeout();
    advance(31.0);
    EXPECT_EQ(other.getPlayers().size(), 1u);
    EXPECT_EQ(loopback[0]->pairings, 0);
}

TEST_F(FallbackMatchTest, LeavingBeforeThePairArrivesStartsNoGame) {
    for (const bool pairAsked : {false, true}) {
        SCOPED_TRACE(pairAsked ? "after the pair was asked for" : "while the versus screen shows the opponent");
        // Counters are per fixture, not per loop pass, so they are zeroed before each case.
        for (auto& counting : loopback) counting->pairings = 0;
        XJMatchHandlerOnline& online = start(amateur(), false);
        web.answer(100, true);
        // Up to 30.2 s covers the 30 s substitute delay from the estimate of 100.
        ASSERT_TRUE(advanceUntil([&] { return online.getPlayers().size() == 2; }, 30.2));
        if (pairAsked) {
            // The pair is requested 4 s after the substitute arrives; 4.1 s allows one step of
            // slack.
            ASSERT_TRUE(advanceUntil([&] { return loopback[0]->pairings == 1; }, 4.1));
        } else {
            // At 2 s the versus screen is showing and the pair is not yet requested.
            advance(2.0);
        }
        EXPECT_EQ(online.controller, nullptr);
        online.exit(false);
        // Six seconds passes every versus timer, so a timer left running would have requested the
        // pair or started the game.
        advance(6.0);
        EXPECT_EQ(loopback[0]->pairings, pairAsked ? 1 : 0) << "the versus timers are cancelled";
        if (pairAsked) {
            EXPECT_NE(loopback[0]->getCurrentMatch(), nullptr) << "the asked pair still comes";
        }
        EXPECT_EQ(online.controller, nullptr) << "no game after leaving";
        EXPECT_NE(online.getOnlineState(), OnlineState::Playing);
        ASSERT_TRUE(runUntilShown(menu.get()));
    }
}

TEST_F(FallbackMatchTest, TheSubstituteAcceptsFourRematchesAndDeclinesTheFifth) {
    // Low draws: every decision the substitute may take is "yes".
    XJUtilities::setRandomSource([engine = std::make_shared<std::mt19937>(4242u)] { return (*engine)() >> 3; });
    XJMatchHandlerOnline& online = start(amateur(), false);
    web.answer(100, true);
    // The 30 s delay plus the 4 s versus pause, with half a second of slack.
    ASSERT_TRUE(advanceUntil([&] { return online.controller != nullptr; }, 34.5));

    const std::string declined = "Your opponent has left the match.";
    int games = 1;
    for (int request = 1; request <= 5; ++request) {
        SCOPED_TRACE("rematch request " + std::to_string(request));
        auto match = online.controller;
        ASSERT_TRUE(runUntilShown(match->getScene()));
        // Finishing at once skips the clock, so each of the five rounds reaches the results
        // quickly.
        match->finishGame();
        ASSERT_TRUE(runUntil([&] { return runningAs<XJResultsScene>() != nullptr; }, 3.0));
        EXPECT_EQ(online.getOnlineState(), OnlineState::Ended);
        run(0.5);
        pressFooter(runningAs<XJResultsScene>(), 0);
        // The substitute answers 1 s to 4 s later; an accepted rematch is a new game.
        const bool started = runUntil([&] { return online.controller != match; }, 5.0);
        if (request <= 4) {
            ASSERT_TRUE(started);
            ++games;
            EXPECT_EQ(online.getOnlineState(), OnlineState::Playing);
            EXPECT_EQ(online.getMatchMode(), XJMatchMode::onlineSubstitute);
        } else {
            EXPECT_FALSE(started);
            // A declined rematch starts no game. It leaves the versus screen showing the declined
            // text.
            ASSERT_NE(online.versusScene, nullptr);
            EXPECT_EQ(online.versusScene->getStatusLabel()->getString(), declined);
        }
    }
    // One first game plus four accepted rematches.
    EXPECT_EQ(games, 5);
    EXPECT_EQ(stats().onlineWins + stats().onlineLosses + stats().onlineDraws, 5) << "mode 2 counts as online";
    // No result of the substitute's games is counted as a game against the machine.
    EXPECT_EQ(machineGames(), 0);
}

}  // namespace
