// The online handler from "every player ready" to the end of the handler, against a scripted peer:
// a fake platform match into which the test injects the peer's handshake, throws, final score,
// rematch request and disconnects, while every broadcast of ours comes back to us as the platform's
// echo. The players' order and the model played, the pre-match pause, the final scores at time-up
// and the forced finish, the recorded result, rematches, lost players and leaving. Matches are cut
// to a few seconds on a quarter-size context; online_match.png shows a full-size match in play.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "game/gui/dialogs/XJAlert.h"
#include "game/match/control/XJGameController.h"
#include "game/match/control/XJPlayer.h"
#include "game/match/control/XJScoreModel.h"
#include "game/match/online/PWMessagePlayAgain.h"
#include "game/match/online/XJMessagePlayerAction.h"
#include "game/match/online/XJMessageScoreSync.h"
#include "game/match/support/XJTextKeys.h"
#include "game/match/support/XJUtilities.h"
#include "game/match/world/XJGame.h"
#include "game/match/world/XJGameContext.h"
#include "game/presentation/screens/XJResultsScene.h"
#include "game/services/state/GameState.h"
#include "tests/game/flow/handlers/OnlineHandlerTest.h"
#include "tests/support/LogLines.h"
#include "varko/multiplayer/PeerLogLimiter.h"

namespace {

using onlinetest::CountingOnline;
using onlinetest::FakeOnlineMatch;
using OnlineState = XJMatchHandlerOnline::OnlineState;

// The middle of the field's spawn area, relative to the visible origin as throws carry it.
dk::Vec2 spawnCentre(const XJMatchHandler& handler) {
    const auto& field = handler.context->model.field;
    const auto& area = field.spawnAreas.at(field.spawnIndex);
    return XJUtilities::subtractVisibleOrigin((area.at(0) + area.at(1)) * 0.5f);
}

class OnlineRunTest : public onlinetest::OnlineHandlerTest {
protected:
    void SetUp() override {
        OnlineHandlerTest::SetUp();
        if (HasFatalFailure()) return;
        savedStats = GameState::getInstance()->stats;
    }
    void TearDown() override {
        XJUtilities::setRandomSource(nullptr);
        OnlineHandlerTest::TearDown();
        XJUtilities::unschedule(XJMatchHandlerOnline::kForceFinishTimer);
        GameState::getInstance()->stats = savedStats;
        GameState::getInstance()->stats.save();
    }

    // The local player's random numbers, set before the order is computed.
    void setLocalNumbers(int r1, int r2) {
        handler->getLocalPlayerState()->handshake.random1 = r1;
        handler->getLocalPlayerState()->handshake.random2 = r2;
    }

    // A programmatic search, found with the peer "peer", both players ready: the pre-match.
    std::shared_ptr<FakeOnlineMatch> toPreMatch(const XJMessageHandshake& peer,
                                                const XJMultiplayerRequest& request = amateur(), int r1 = 500,
                                                int r2 = 500) {
        start(request);
        setLocalNumbers(r1, r2);
        auto platform = request.invitation ? std::static_pointer_cast<FakeOnlineMatch>(request.invitation) : found();
        if (request.invitation) run(0.25);
        match = platform;
        deliver(peer.toJson(), "peer", match.get());
        match->answerInfo({});
        EXPECT_EQ(handler->getOnlineState(), OnlineState::PreMatch);
        pumped = match->sends.size();
        return match;
    }

    // From the pre-match to the clock running, in a match of `seconds`.
    void toPlaying(int seconds = 3) {
        ASSERT_TRUE(handler->context);
        handler->context->model.field.maxTime = seconds;
        ASSERT_TRUE(waitFor([this] { return handler->getOnlineState() == OnlineState::Playing; }, 3.0));
        ASSERT_TRUE(handler->controller);
        ASSERT_TRUE(waitFor([this] { return handler->controller->isClockStarted(); }, 6.0));
    }

    // Scheduler steps with a real frame every quarter second (scene switches, autorelease), echoing
    // our broadcasts the way the platform does, until `done` or the time is up.
    bool waitFor(const std::function<bool()>& done, double seconds) {
        int n = 0;
        for (double t = 0.0; t < seconds; t += kStep) {
            echo();
            if (done()) return true;
            if (++n % 16 == 0) {
                tick();
            } else {
                _director->getScheduler()->update(float(kStep));
            }
        }
        echo();
        return done();
    }
    void wait(double seconds) {
        waitFor([] { return false; }, seconds);
    }

    // Every broadcast also reaches the sender's own listeners, as the local player's.
    void echo() {
        if (!handler || !match || match->listeners.empty()) return;
        while (pumped < match->sends.size()) {
            handler->onDataReceived(match.get(), match->sends[pumped++].data, "me");
        }
    }

    int sentOfType(std::int32_t type) const {
        int n = 0;
        for (const auto& send : match->sends) {
            if (XJMessage::getType(XJMultiplayerMatch::decode(send.data)) == type) ++n;
        }
        return n;
    }

    void peerFinalScore(int score) {
        XJMessageScoreSync message;
        message.action.score = score;
        message.action.final = true;
        deliver(message.toJson(), "peer", match.get());
    }
    void peerPlayAgain() { deliver(PWMessagePlayAgain().toJson(), "peer", match.get()); }
    // The peer's `n`th throw, from the spawn area: each one's release differs a little, so none is
    // taken for a copy of another.
    void peerThrow(int n) {
        XJMessagePlayerAction message;
        message.action = spawnAction(2.0f, 6.0f);
        message.action.releaseX += 1e-3f * static_cast<float>(n);
        deliver(message.toJson(), "peer", match.get());
    }

    // One local throw straight up from the spawn area: in flight for the ball's life.
    void throwLocalBall() {
        auto local = handler->controller->getLocalPlayer();
        ASSERT_TRUE(local);
        local->throwBall(spawnAction(0.0f, 2.0f));
    }
    XJPlayerAction spawnAction(float vx, float vy) const {
        const dk::Vec2 at = spawnCentre(*handler);
        XJPlayerAction action;
        action.releaseX = at.x;
        action.releaseY = at.y;
        action.velocityX = vx;
        action.velocityY = vy;
        return action;
    }

    bool finished() const { return handler->controller && handler->controller->isFinished(); }
    int onlineGames() const {
        const auto& s = GameState::getInstance()->stats;
        return s.onlineWins + s.onlineDraws + s.onlineLosses;
    }
    std::string versusText() const {
        return versus() && versus()->getStatusLabel() ? versus()->getStatusLabel()->getString() : std::string();
    }
    static std::string text(const std::string& key) { return XJUtilities::localize(key); }
    std::shared_ptr<XJPlayerModel> peerModel() const { return handler->findPlayerState("peer")->handshake.player; }

    // The time-up of a match whose local ball is still in flight: time-up comes first, the ball's
    // life ends later and the final score goes out then.
    void toLastBallDown() {
        toPreMatch(peerHandshake());
        ASSERT_NO_FATAL_FAILURE(toPlaying(2));
        ASSERT_NO_FATAL_FAILURE(throwLocalBall());
        ASSERT_TRUE(waitFor([this] { return handler->context->state == XJMatchState::timeUp; }, 3.0));
        EXPECT_EQ(sentOfType(XJMessageScoreSync::kType), 0) << "a local ball is still in flight";
        ASSERT_TRUE(waitFor([this] { return handler->isFinalScoreSent(); }, 5.0));
    }

    GameState::GameStats savedStats;
    std::shared_ptr<FakeOnlineMatch> match;
    std::size_t pumped = 0;
};

TEST_F(OnlineRunTest, TheFirstPlayersModelIsPlayedAfterTheTwoAndAHalfSecondPause) {
    XJMessageHandshake peer = peerHandshake("Ana");
    peer.random1 = 500;
    peer.random2 = 900;
    // The peer's game built another field of the catalogue: the field tells whose model is played.
    const auto other = configurationFor("mp_classic");
    ASSERT_TRUE(other && other->fieldItem && other->fieldItem->key == "mp_classic");
    peer.model = other->createGameContext()->model;
    toPreMatch(peer, amateur(), 500, 100);
    ASSERT_EQ(handler->getPlayers().size(), 2u);
    EXPECT_EQ(handler->getPlayers()[0], handler->findPlayerState("peer")) << "same r1: the higher r2 first";
    ASSERT_EQ(handler->context->players.size(), 2u);
    EXPECT_EQ(handler->context->players[0], peerModel());
    EXPECT_EQ(handler->context->players[1], handler->localPlayer);
    EXPECT_EQ(handler->context->model.field.key, "mp_classic") << "the peer's model";
    EXPECT_EQ(handler->getMatchMode(), XJMatchMode::online);

    wait(2.4);
    EXPECT_FALSE(handler->controller);
    wait(0.2);
    ASSERT_TRUE(handler->controller);
    EXPECT_EQ(handler->getOnlineState(), OnlineState::Playing);
    EXPECT_EQ(versusText(), text(XJTextKeys::online_starting_game));
    EXPECT_FALSE(handler->isBroadcasting());
    EXPECT_EQ(analytics->count("online_multiplayer isFake=NO"), 1);
    EXPECT_EQ(handler->controller->getLocalPlayer()->getModel(), handler->localPlayer);
}

TEST_F(OnlineRunTest, EqualNumbersAreOrderedByIdAndAnInvitationPutsTheInviterFirstOnBothSides) {
    // Same r1 and r2: "me" is smaller than "peer".
    XJMessageHandshake peer = peerHandshake();
    peer.random1 = 500;
    peer.random2 = 500;
    toPreMatch(peer);
    EXPECT_EQ(handler->getPlayers()[0], handler->getLocalPlayerState());
    handler->exit(false);
    tick();

    // The invited side: the inviter has the smaller numbers and still comes first.
    XJMultiplayerRequest invited;
    invited.invitation = std::make_shared<FakeOnlineMatch>("me", std::vector<std::string>{"peer", "me"});
    XJMessageHandshake inviter = peerHandshake();
    inviter.invited = true;
    inviter.random1 = 1;
    toPreMatch(inviter, invited, 99999, 99999);
    EXPECT_EQ(handler->getPlayers()[0], handler->findPlayerState("peer"));
    handler->exit(false);
    tick();

    // The inviter's side, with an accepted invitation's handshake (level 0) that has the higher
    // numbers.
    XJMultiplayerRequest screen = amateur();
    screen.autoMatch = false;
    screen.allowBot = false;
    XJMessageHandshake guest = peerHandshake("Guest", 0);
    guest.invited = true;
    guest.random1 = 99999;
    toPreMatch(guest, screen, 1, 1);
    EXPECT_EQ(handler->getPlayers()[0], handler->getLocalPlayerState());
    handler->exit(false);
    tick();

    // Both through the matchmaker screen: the numbers decide, not "each itself first".
    XJMessageHandshake other = peerHandshake("Other", 1);
    other.invited = true;
    other.random1 = 99999;
    toPreMatch(other, screen, 1, 1);
    EXPECT_EQ(handler->getPlayers()[0], handler->findPlayerState("peer"));
}

TEST_F(OnlineRunTest, TheLastBallDownSendsOneFinalScoreAndThePeersScoreFinishesAtOnce) {
    toLastBallDown();
    EXPECT_EQ(sentOfType(XJMessageScoreSync::kType), 1);
    auto sent = XJMessageScoreSync();
    for (const auto& send : match->sends) {
        auto document = XJMultiplayerMatch::decode(send.data);
        if (XJMessage::getType(document) == XJMessageScoreSync::kType) {
            ASSERT_TRUE(sent.fromJson(document));
        }
    }
    EXPECT_TRUE(sent.action.final);
    EXPECT_EQ(sent.action.totalShots, 1);
    EXPECT_EQ(sent.action.releaseX, 0.0f);
    EXPECT_EQ(sent.action.velocityY, 0.0f);

    const int before = onlineGames();
    wait(3.0);
    EXPECT_FALSE(finished());
    peerFinalScore(0);
    EXPECT_TRUE(finished()) << "at once";
    EXPECT_EQ(onlineGames(), before + 1);
    EXPECT_EQ(handler->getOnlineState(), OnlineState::Ended);
    EXPECT_TRUE(waitFor([this] { return runningAs<XJResultsScene>() != nullptr; }, 2.0));
    wait(10.0);
    EXPECT_EQ(sentOfType(XJMessageScoreSync::kType), 1) << "only one final score";
    EXPECT_EQ(onlineGames(), before + 1) << "and only one result";
}

TEST_F(OnlineRunTest, WithoutThePeersScoreTheGameFinishesEightSecondsAfterTheLastBall) {
    toLastBallDown();
    const int before = onlineGames();
    wait(7.9);
    EXPECT_FALSE(finished());
    wait(0.2);
    EXPECT_TRUE(finished());
    EXPECT_EQ(onlineGames(), before + 1);
    EXPECT_EQ(sentOfType(XJMessageScoreSync::kType), 1);
}

TEST_F(OnlineRunTest, APeersScoreBeforeOursOnlySetsTheFlagUntilOurLastBallIsDown) {
    toPreMatch(peerHandshake());
    ASSERT_NO_FATAL_FAILURE(toPlaying(2));
    ASSERT_NO_FATAL_FAILURE(throwLocalBall());
    ASSERT_TRUE(waitFor([this] { return handler->context->state == XJMatchState::timeUp; }, 3.0));
    peerFinalScore(0);
    EXPECT_TRUE(handler->isRemoteFinalScore());
    EXPECT_FALSE(finished());
    ASSERT_TRUE(waitFor([this] { return handler->isFinalScoreSent(); }, 5.0));
    EXPECT_TRUE(finished()) << "when our last ball is down";
}

// The peer's game reached its play while this one still asked for the peer's details: its first
// throws come before this side knows who plays its match. They wait for the match, count, and are
// replayed as play starts, and the peer's honest final is taken whole.
TEST_F(OnlineRunTest, ThrowsSentBeforeThisSidesMatchIsBuiltCountAndReplayWhenPlayStarts) {
    varko::multiplayer::PeerLogLimiter::shared().clear();
    start(amateur());
    setLocalNumbers(500, 500);
    match = found();
    deliver(peerHandshake().toJson(), "peer", match.get());
    ASSERT_EQ(handler->getOnlineState(), OnlineState::Matched) << "the peer's details are still on their way";
    dk::test::LogLines log;
    for (int n = 0; n < XJPlayer::kBallCount; ++n) peerThrow(n);
    // A stranger's message has nowhere to wait: it goes, with a line.
    XJMessagePlayerAction stranger;
    deliver(stranger.toJson(), "stranger", match.get());
    EXPECT_EQ(log.count("not taken up as a player dropped"), 1u);

    match->answerInfo({});
    ASSERT_EQ(handler->getOnlineState(), OnlineState::PreMatch);
    pumped = match->sends.size();
    ASSERT_NO_FATAL_FAILURE(toPlaying());
    const auto opponent = handler->controller->getGame()->getOpponentPlayer();
    ASSERT_TRUE(opponent);
    EXPECT_TRUE(waitFor([&] { return opponent->getThrowCount() == XJPlayer::kBallCount; }, 1.0))
        << "replayed as play starts: " << opponent->getThrowCount();
    EXPECT_EQ(handler->controller->getReceivedThrowCount(), std::size_t{XJPlayer::kBallCount});

    XJMessageScoreSync last;
    last.action.score = 100;
    last.action.inShots = 2;
    last.action.totalShots = XJPlayer::kBallCount;
    last.action.final = true;
    deliver(last.toJson(), "peer", match.get());
    EXPECT_EQ(opponent->getScoreModel()->getScore(), 100);
    EXPECT_EQ(opponent->getScoreModel()->getInShots(), 2);
    EXPECT_EQ(opponent->getScoreModel()->getTotalShots(), XJPlayer::kBallCount);
    EXPECT_EQ(log.count("taken as"), 0u);
}

TEST_F(OnlineRunTest, TheThrowAFairPeerReleasedJustBeforeItsOwnTimeUpIsPlayedAndCounted) {
    toPreMatch(peerHandshake());
    ASSERT_NO_FATAL_FAILURE(toPlaying(2));
    ASSERT_TRUE(waitFor([this] { return handler->context->state == XJMatchState::timeUp; }, 3.0));
    const auto opponent = handler->controller->getGame()->getOpponentPlayer();
    ASSERT_TRUE(opponent);
    // No ball is in flight here. The peer's clock runs a second behind ours: its last throw comes
    // then, and its final score counts it.
    wait(1.0);
    peerThrow(0);
    EXPECT_TRUE(waitFor([&] { return opponent->getThrowCount() == 1; }, 0.5)) << "played";
    XJMessageScoreSync last;
    last.action.score = 75;
    last.action.inShots = 1;
    last.action.totalShots = 1;
    last.action.final = true;
    deliver(last.toJson(), "peer", match.get());
    EXPECT_EQ(opponent->getScoreModel()->getTotalShots(), 1);
    EXPECT_EQ(opponent->getScoreModel()->getScore(), 75) << "counted";
    const int before = onlineGames();
    ASSERT_TRUE(waitFor([this] { return finished(); }, 10.0)) << "once its ball is down";
    EXPECT_EQ(onlineGames(), before + 1);
}

TEST_F(OnlineRunTest, APeerThatThrowsOnAfterTimeUpHoldsTheEndNoLongerThanItsOwnWait) {
    toPreMatch(peerHandshake());
    ASSERT_NO_FATAL_FAILURE(toPlaying(2));
    const float life = handler->context->model.field.ballLifeTime;
    // The wait the end has: the online time-up screen (4.5 s), the life of a ball the peer threw
    // just before it ended, and the 8 s given to the peer's final score.
    const double endWait = 4.5 + life + XJMatchHandlerOnline::kForceFinishDelay;
    // A peer that throws every 3.5 s, so that one of its balls is always in flight, and never
    // sends its final score.
    double now = 0.0;
    double timeUpAt = -1.0;
    int sent = 0;
    const int before = onlineGames();
    const bool ended = waitFor(
        [&] {
            if (finished()) return true;
            if (timeUpAt < 0.0 && handler->context->state == XJMatchState::timeUp) timeUpAt = now;
            if (now >= 3.5 * sent) peerThrow(sent++);
            now += kStep;
            return false;
        },
        60.0);
    ASSERT_TRUE(ended) << sent << " throws";
    ASSERT_GE(timeUpAt, 0.0);
    EXPECT_LE(now - timeUpAt, endWait + 0.1)
        << "the match ended " << now - timeUpAt << " s after time-up, after " << sent << " throws of the peer";
    EXPECT_EQ(onlineGames(), before + 1) << "with a result";
}

TEST_F(OnlineRunTest, BothAskForARematchAndItStartsAtThePeersRequest) {
    toLastBallDown();
    peerFinalScore(0);
    ASSERT_TRUE(waitFor([this] { return runningAs<XJResultsScene>() != nullptr; }, 2.0));
    const std::weak_ptr<XJGameController> first = handler->controller;
    const int sentBefore = sentOfType(PWMessagePlayAgain::kType);

    handler->controller->onReplayRequest();
    EXPECT_EQ(versusText(), text(XJTextKeys::online_waiting_opponent));
    EXPECT_FALSE(handler->isFinalScoreSent());
    EXPECT_EQ(handler->localPlayer->totalShots, 0) << "the counters start again";
    wait(0.9);
    EXPECT_EQ(sentOfType(PWMessagePlayAgain::kType), sentBefore);
    wait(0.2);
    EXPECT_EQ(sentOfType(PWMessagePlayAgain::kType), sentBefore + 1);
    EXPECT_TRUE(handler->getLocalPlayerState()->wantsRematch) << "our own request came back";
    EXPECT_EQ(versusText(), text(XJTextKeys::online_waiting_opponent));
    EXPECT_EQ(handler->getOnlineState(), OnlineState::Ended);

    peerPlayAgain();
    EXPECT_EQ(handler->getOnlineState(), OnlineState::Playing);
    EXPECT_EQ(versusText(), text(XJTextKeys::online_starting_game));
    for (const auto& player : handler->getPlayers()) EXPECT_FALSE(player->wantsRematch);
    ASSERT_TRUE(handler->controller);
    EXPECT_NE(handler->controller, first.lock());
    EXPECT_EQ(analytics->count("online_multiplayer isFake=NO"), 2);

    // The replaced controller goes and leaves the match wrapper to the new one: the peer's throws
    // reach the new game.
    wait(0.5);
    EXPECT_TRUE(first.expired());
    EXPECT_EQ(handler->localPlayer->match->getDelegate(), handler->controller.get());
    EXPECT_TRUE(handler->localPlayer->match->isStarted());
}

TEST_F(OnlineRunTest, ThePeersRequestFirstShowsThatItWantsToPlayAgain) {
    toLastBallDown();
    peerFinalScore(0);
    ASSERT_TRUE(waitFor([this] { return runningAs<XJResultsScene>() != nullptr; }, 2.0));
    peerPlayAgain();
    EXPECT_EQ(versusText(), text(XJTextKeys::online_opponent_play_again));
    EXPECT_EQ(handler->getOnlineState(), OnlineState::Ended);
    handler->playAgain();
    EXPECT_TRUE(waitFor([this] { return handler->getOnlineState() == OnlineState::Playing; }, 1.5))
        << "our own request completes it";
}

TEST_F(OnlineRunTest, PlayAgainAfterThePeerLeftSaysSoAndSendsNothing) {
    toLastBallDown();
    peerFinalScore(0);
    ASSERT_TRUE(waitFor([this] { return runningAs<XJResultsScene>() != nullptr; }, 2.0));
    handler->onPlayerStateChanged(match.get(), "peer", 2);
    EXPECT_TRUE(handler->isPlayerLost());
    EXPECT_EQ(XJDialog::getOpenCount(), 0) << "no dialog once the game is over";
    const std::size_t sends = match->sends.size();
    handler->playAgain();
    EXPECT_EQ(versusText(), text(XJTextKeys::online_opponent_disconnected));
    wait(3.0);
    EXPECT_EQ(match->sends.size(), sends);
    EXPECT_EQ(handler->getOnlineState(), OnlineState::Ended);
}

TEST_F(OnlineRunTest, ADisconnectDuringPlayEndsInARecordedWinOnlyWhenStrictlyAhead) {
    struct Case {
        const char* name;
        int local, peer;
        bool win;
    };
    const Case cases[] = {{"ahead", 150, 100, true}, {"behind", 50, 100, false}, {"level", 100, 100, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        toPreMatch(peerHandshake());
        ASSERT_NO_FATAL_FAILURE(toPlaying(30));
        handler->localPlayer->score = c.local;
        peerModel()->score = c.peer;
        const auto stats = GameState::getInstance()->stats;

        handler->onPlayerStateChanged(match.get(), "peer", 2);
        // The platform's word and the peer's own goodbye are one loss: one dialog.
        deliver(XJMessage(XJMessage::kTypePlayerLeft).toJson(), "peer", match.get());
        EXPECT_EQ(XJDialog::getOpenCount(), 1);
        XJAlert* alert = topAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->getMessage(), text(XJTextKeys::online_opponent_disconnected));
        EXPECT_FALSE(finished());
        alert->pressButton(0);
        const auto& now = GameState::getInstance()->stats;
        if (c.win) {
            EXPECT_TRUE(waitFor([this] { return finished(); }, 1.0)) << "when the dialog has closed";
            EXPECT_EQ(now.onlineWins, stats.onlineWins + 1);
            EXPECT_TRUE(handler->controller->getLocalPlayer()->isWinner());
            EXPECT_TRUE(waitFor([this] { return runningAs<XJResultsScene>() != nullptr; }, 2.0));
        } else {
            EXPECT_FALSE(finished());
            EXPECT_EQ(onlineGames(), stats.onlineWins + stats.onlineDraws + stats.onlineLosses) << "not recorded";
            EXPECT_TRUE(waitFor([this] { return _director->getRunningScene() == menu.get(); }, 2.0));
            EXPECT_EQ(match->disconnects, 1);
        }
        handler->exit(false);
        dialogtest::closeEveryDialog();
        tick();
    }
}

TEST_F(OnlineRunTest, APlayerWhoSaysItHasLeftIsNoLongerHeard) {
    toPreMatch(peerHandshake());
    ASSERT_NO_FATAL_FAILURE(toPlaying(30));
    ASSERT_EQ(match->listeners.size(), 1u);
    deliver(XJMessage(XJMessage::kTypePlayerLeft).toJson(), "peer", match.get());
    EXPECT_EQ(match->disconnects, 1) << "the connection is closed at once";
    EXPECT_TRUE(match->listeners.empty()) << "so its later throws reach nobody";
    EXPECT_EQ(XJDialog::getOpenCount(), 1);
    // The platform's own word that follows is the same loss.
    handler->onPlayerStateChanged(match.get(), "peer", 2);
    EXPECT_EQ(XJDialog::getOpenCount(), 1);
    EXPECT_EQ(match->disconnects, 1);
    handler->exit(false);
    dialogtest::closeEveryDialog();
    tick();
}

TEST_F(OnlineRunTest, AMatchFailureDuringPlayShowsThePlatformsMessageAndLeavesUnrecorded) {
    toPreMatch(peerHandshake());
    ASSERT_NO_FATAL_FAILURE(toPlaying(30));
    handler->localPlayer->score = 500;
    const int before = onlineGames();
    handler->matchFailed(match.get(), varko::multiplayer::MultiplayerError{5, "The session ended"});
    XJAlert* alert = topAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->getMessage(), "The session ended");
    EXPECT_EQ(versusText(), "Error: The session ended");
    alert->pressButton(0);
    EXPECT_TRUE(waitFor([this] { return _director->getRunningScene() == menu.get(); }, 2.0));
    EXPECT_FALSE(finished());
    EXPECT_EQ(onlineGames(), before) << "a failure is never a win";
}

TEST_F(OnlineRunTest, APeerLostInThePreMatchAndBackWithinTwoSecondsStartsAtTheNextRetry) {
    toPreMatch(peerHandshake());
    handler->onPlayerStateChanged(match.get(), "peer", 2);
    EXPECT_EQ(versusText(), text(XJTextKeys::online_opponent_disconnected));
    wait(2.6);
    EXPECT_FALSE(handler->controller) << "the start waits";
    EXPECT_EQ(handler->getOnlineState(), OnlineState::PreMatch);
    handler->onPlayerStateChanged(match.get(), "peer", 1);
    EXPECT_FALSE(handler->isPlayerLost());
    wait(1.8);
    EXPECT_FALSE(handler->controller) << "not before the retry";
    wait(0.2);
    EXPECT_TRUE(handler->controller) << "at the retry, 2 s after the first try";
    EXPECT_EQ(handler->getOnlineState(), OnlineState::Playing);
}

TEST_F(OnlineRunTest, AMatchFailureInThePreMatchIsShownAndTheStartWaits) {
    toPreMatch(peerHandshake());
    handler->matchFailed(match.get(), varko::multiplayer::MultiplayerError{5, ""});
    EXPECT_EQ(versusText(), "Error: ");
    XJAlert* alert = topAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->getMessage(), XJUtilities::localize(XJTextKeys::online_connection_lost, true));
    alert->pressButton(0);
    wait(5.0);
    EXPECT_FALSE(handler->controller) << "the player is lost: no game";
    EXPECT_EQ(_director->getRunningScene(), versus()) << "closing the dialog does nothing more";
}

TEST_F(OnlineRunTest, APeerThatNeverComesBackIsWaitedForUntilThePlayerLeaves) {
    toPreMatch(peerHandshake());
    handler->onPlayerStateChanged(match.get(), "peer", 2);
    wait(9.0);
    EXPECT_FALSE(handler->controller);
    handler->exit(false);
    handler->onPlayerStateChanged(match.get(), "peer", 1);  // too late: nobody listens any more
    wait(5.0);
    EXPECT_FALSE(handler->controller) << "no game after leaving";
}

TEST_F(OnlineRunTest, LeavingWhileTheFinishIsPendingRecordsNothingEvenWhenTheHandlerIsGone) {
    toLastBallDown();
    const int before = onlineGames();
    // The pause menu's exit: the game stops unfinished and the player leaves.
    handler->controller->stopGame();
    EXPECT_TRUE(waitFor([this] { return _director->getRunningScene() == menu.get(); }, 2.0));
    const std::size_t sends = match->sends.size();
    handler->onBallDeactivated();  // a ball whose life ends after the player left
    wait(9.0);
    EXPECT_EQ(onlineGames(), before);
    EXPECT_FALSE(finished());
    EXPECT_EQ(match->sends.size(), sends);

    // Released while a finish is armed, as the menu lets go of a handler without exiting it.
    toLastBallDown();
    const std::shared_ptr<XJGameController> game = handler->controller;
    handlers.clear();
    handler.reset();
    wait(9.0);
    EXPECT_FALSE(game->isFinished());
    EXPECT_EQ(onlineGames(), before);
}

TEST_F(OnlineRunTest, LeavingAfterAskingForARematchAsksForNothingMore) {
    toLastBallDown();
    peerFinalScore(0);
    ASSERT_TRUE(waitFor([this] { return runningAs<XJResultsScene>() != nullptr; }, 2.0));
    handler->playAgain();
    const std::size_t sends = match->sends.size();
    versus()->handleBack();
    wait(3.0);
    EXPECT_EQ(match->sends.size(), sends) << "the pending request is not sent";
    peerPlayAgain();
    EXPECT_EQ(handler->getOnlineState(), OnlineState::Ended);
}

TEST_F(OnlineRunTest, TheSubstituteDecidesOnFourRematchesByTheResultAndDeclinesEveryLaterOne) {
    double draw = 0.5;
    XJUtilities::setRandomSource([&draw] { return static_cast<std::uint32_t>(draw * 4294967295.0); });
    struct Game {
        int local, opponent;
        double draw;
        bool accepts;
    };
    // Accepted when the draw is at most 0.3 after a win and at most 0.8 otherwise; never a fifth time.
    const Game games[] = {
        {0, 100, 0.79, true}, {100, 0, 0.29, true}, {50, 50, 0.79, true}, {0, 100, 0.5, true}, {0, 100, 0.0, false}};
    toPreMatch(peerHandshake());
    // The opponent plays as the substitute does: a computer player, the match in mode 2.
    peerModel()->kind = XJPlayerKind::computer;
    handler->setMatchMode(static_cast<int>(XJMatchMode::onlineSubstitute));
    int n = 0;
    for (const Game& g : games) {
        SCOPED_TRACE(++n);
        ASSERT_TRUE(waitFor([this] { return handler->controller && handler->controller->isClockStarted(); }, 8.0));
        EXPECT_EQ(analytics->count("online_multiplayer isFake=YES"), n);
        handler->localPlayer->score = g.local;
        peerModel()->score = g.opponent;
        draw = g.draw;
        handler->finishOnlineGame();
        EXPECT_EQ(handler->getSubstituteRematches(), std::min(n, 4));
        EXPECT_EQ(handler->doesSubstituteAccept(), g.accepts);
        ASSERT_TRUE(waitFor([this] { return runningAs<XJResultsScene>() != nullptr; }, 2.0));
        draw = 0.5;  // the answer comes 1 + 3 x 0.5 s after the request
        handler->playAgain();
        if (g.accepts) {
            wait(2.4);
            EXPECT_EQ(handler->getOnlineState(), OnlineState::Ended);
            ASSERT_TRUE(waitFor([this] { return handler->getOnlineState() == OnlineState::Playing; }, 0.3));
        } else {
            wait(2.6);
            EXPECT_EQ(handler->getOnlineState(), OnlineState::Ended);
            EXPECT_EQ(versusText(), text(XJTextKeys::online_opponent_disconnected));
        }
    }
    XJUtilities::setRandomSource(nullptr);

    // After a win a draw above 0.3 declines.
    draw = 0.31;
    XJUtilities::setRandomSource([&draw] { return static_cast<std::uint32_t>(draw * 4294967295.0); });
    toPreMatch(peerHandshake());
    peerModel()->kind = XJPlayerKind::computer;
    handler->setMatchMode(static_cast<int>(XJMatchMode::onlineSubstitute));
    ASSERT_TRUE(waitFor([this] { return handler->controller && handler->controller->isClockStarted(); }, 8.0));
    handler->localPlayer->score = 100;
    handler->finishOnlineGame();
    EXPECT_FALSE(handler->doesSubstituteAccept());
    XJUtilities::setRandomSource(nullptr);
}

// A full-size frame of a match in play: the peer's ball in the air.
class OnlineMatchPicture : public onlinetest::OnlineHandlerTest {};

TEST_F(OnlineMatchPicture, AnOnlineMatchInPlay) {
    start(amateur());
    auto platform = found();
    deliver(peerHandshake("Ana Lucía").toJson(), "peer", platform.get());
    platform->answerInfo({{"peer", "Ana Lucía", "locale/almond589.dat"}});
    ASSERT_EQ(handler->getOnlineState(), OnlineState::PreMatch);
    for (int i = 0; i < 600 && !(handler->controller && handler->controller->isClockStarted()); ++i) tick();
    ASSERT_TRUE(handler->controller && handler->controller->isClockStarted());

    const dk::Vec2 at = spawnCentre(*handler);
    XJMessagePlayerAction peerThrow;
    peerThrow.action.releaseX = at.x;
    peerThrow.action.releaseY = at.y;
    peerThrow.action.velocityX = -4.0f;
    peerThrow.action.velocityY = 7.0f;
    deliver(peerThrow.toJson(), "peer", platform.get());
    run(0.4);
    const auto opponent = handler->controller->getGame()->getOpponentPlayer();
    ASSERT_TRUE(opponent);
    EXPECT_EQ(opponent->getBallsInFlight(), 1) << "the peer's throw is replayed here";
    EXPECT_TRUE(tick().writePng("online_match.png"));
}

}  // namespace
