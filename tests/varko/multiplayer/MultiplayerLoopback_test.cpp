// The in-process loopback: matching, delivery through the main queue (engine updates pumped with a
// fixed step), holding until start, player lookup, disconnect notices, listener rules, and services
// or matches released while work they posted still waits.
#include "varko/multiplayer/MultiplayerLoopback.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "varko/multiplayer/LoopbackMatch.h"
#include "varko/multiplayer/MultiplayerMatchListener.h"
#include "varko/utils/Dispatch.h"

namespace {

using namespace varko::multiplayer;
using Events = std::vector<std::string>;

// Each update advances the scheduler by 10 ms, so update(8) covers 80 ms; the matching tests count
// their waits in these steps.
constexpr float kStep = 0.01f;  // 10 ms engine updates

// The loopback's posted main-queue work runs only inside these scheduler updates, so each callback
// a test waits for needs at least one call here.
void update(int count = 1) {
    for (int i = 0; i < count; ++i) dk::Director::getInstance()->getScheduler()->update(kStep);
}

// Each call makes a new shared buffer, so tests can compare buffer pointers to show that receivers
// get the sender's own buffer.
std::shared_ptr<MultiplayerMatch::Data> bytes(const std::string& text) {
    return std::make_shared<MultiplayerMatch::Data>(text.begin(), text.end());
}

std::string text(const std::shared_ptr<MultiplayerMatch::Data>& data) {
    return std::string(data->begin(), data->end());
}

// Writes every event as one line, e.g. "data 0:hello" or "state 1:2".
class Recorder : public MultiplayerMatchListener {
public:
    // Besides the event line, the match and the raw buffer pointer are kept for identity checks;
    // the optional onData hook runs after recording, so a test can remove a listener in the middle
    // of a delivery.
    void onDataReceived(MultiplayerMatch* match, const std::shared_ptr<MultiplayerMatch::Data>& data,
                        const std::string& fromPlayerID) override {
        events.push_back("data " + fromPlayerID + ":" + text(data));
        matches.push_back(match);
        buffers.push_back(data.get());
        if (onData) onData();
    }
    // State events add to matches but not to buffers, so buffers lines up with data events only
    // while matches interleaves both kinds.
    void onPlayerStateChanged(MultiplayerMatch* match, const std::string& playerID, int state) override {
        events.push_back("state " + playerID + ":" + std::to_string(state));
        matches.push_back(match);
    }
    void matchFailed(MultiplayerMatch* match, const MultiplayerError& error) override {
        events.push_back("failed " + error.message);
    }

    Events events;
    std::vector<MultiplayerMatch*> matches;
    std::vector<const MultiplayerMatch::Data*> buffers;
    std::function<void()> onData;
};

// calls tells "not yet answered" (0) apart from "answered with no match" (1 with a null match),
// which the failing-search tests depend on.
struct Found {
    int calls = 0;
    std::shared_ptr<MultiplayerMatch> match;
    MultiplayerError error;
};

// The callback writes into found by reference, so found must stay in scope until every update that
// could run it; order and name, when given, record which service's callback ran first.
MultiplayerService::MatchCallback into(Found& found, std::vector<std::string>* order = nullptr, std::string name = {}) {
    return [&found, order, name](const std::shared_ptr<MultiplayerMatch>& match, const MultiplayerError& error) {
        ++found.calls;
        found.match = match;
        found.error = error;
        if (order) order->push_back(name);
    };
}

// maxPlayers is always 4, so only minPlayers decides when a group of waiting services is matched.
MatchRequest request(int minPlayers) {
    MatchRequest r;
    r.minPlayers = minPlayers;
    r.maxPlayers = 4;
    return r;
}

class Loopback : public ::testing::Test {
protected:
    // Five updates run out anything an earlier test left posted before this test starts counting
    // steps.
    void SetUp() override { update(5); }
    // Lets whatever a test left posted run out, so no service outlives its test in the registry.
    void TearDown() override { update(20); }

    // Two services matched with each other (a first, then b), both matches found.
    void matchPair() {
        a = MultiplayerLoopback::create();
        b = MultiplayerLoopback::create();
        Found fa, fb;
        a->findAutoMatch(request(2), into(fa));
        b->findAutoMatch(request(2), into(fb));
        // 80 ms passes the 50 ms matching delay, so both callbacks must have run by now.
        update(8);
        ASSERT_EQ(fa.calls, 1);
        ASSERT_EQ(fb.calls, 1);
        matchA = fa.match;
        matchB = fb.match;
        ASSERT_NE(matchA, nullptr);
        ASSERT_NE(matchB, nullptr);
    }

    std::shared_ptr<MultiplayerLoopback> a, b;
    std::shared_ptr<MultiplayerMatch> matchA, matchB;
};

// EXPECT_EXIT runs the block in a child process started afresh, so the id counter starts at zero
// there; the result is passed back through the exit code because the block's own checks cannot
// report to the parent.
TEST(LoopbackIds, FreshProcessCountsFromZero) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            auto first = MultiplayerLoopback::create();
            auto second = MultiplayerLoopback::create();
            const bool ok = first->getPlayerID() == "0" && second->getPlayerID() == "1" &&
                first->getPlayerAlias() == "Player0" && second->getPlayerAlias() == "Player1";
            std::exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// Success needs both a zero code and an empty message: code 0 with "Not implemented" still counts
// as failure.
TEST(MultiplayerErrorValue, SuccessOnlyForCodeZeroAndNoMessage) {
    EXPECT_TRUE((MultiplayerError{}).isSuccess());
    EXPECT_TRUE((MultiplayerError{0, ""}).isSuccess());
    EXPECT_FALSE((MultiplayerError{0, "Not implemented"}).isSuccess());
    EXPECT_FALSE((MultiplayerError{-1, ""}).isSuccess());
    EXPECT_FALSE((MultiplayerError{3, "refused"}).isSuccess());
}

TEST_F(Loopback, TwoSearchesMatchFiftyMillisecondsLater) {
    a = MultiplayerLoopback::create();
    b = MultiplayerLoopback::create();
    // Ids come from one counter for the whole process, so the second service's id is one more than
    // the first's, and the default alias is "Player" followed by the id.
    EXPECT_EQ(std::stoi(b->getPlayerID()), std::stoi(a->getPlayerID()) + 1);
    EXPECT_EQ(b->getPlayerAlias(), "Player" + b->getPlayerID());

    Found fa, fb;
    std::vector<std::string> order;
    // b asks first: its id leads the list and its callback runs first.
    b->findAutoMatch(request(2), into(fb, &order, "b"));
    a->findMatch(request(2), into(fa, &order, "a"));
    // After 40 ms neither callback has run; the next 40 ms cross the 50 ms mark.
    update(4);  // 40 ms
    EXPECT_EQ(fa.calls + fb.calls, 0);
    update(4);
    ASSERT_EQ(fa.calls, 1);
    ASSERT_EQ(fb.calls, 1);
    EXPECT_EQ(order, (std::vector<std::string>{"b", "a"}));
    EXPECT_TRUE(fa.error.isSuccess());
    EXPECT_TRUE(fb.error.isSuccess());
    ASSERT_NE(fa.match, nullptr);
    ASSERT_NE(fb.match, nullptr);
    EXPECT_NE(fa.match, fb.match);
    EXPECT_EQ(a->getCurrentMatch(), fa.match);
    EXPECT_EQ(b->getCurrentMatch(), fb.match);

    // findMatch and findAutoMatch join the same waiting list, and ids are listed in the order the
    // requests arrived, not the order the services were created.
    const std::vector<std::string> ids = {b->getPlayerID(), a->getPlayerID()};
    EXPECT_EQ(fa.match->getPlayerIDs(), ids);
    EXPECT_EQ(fb.match->getPlayerIDs(), ids);
    EXPECT_EQ(fa.match->getLocalPlayerID(), a->getPlayerID());
    EXPECT_EQ(fb.match->getLocalPlayerID(), b->getPlayerID());
    // The alias is changed after matching, yet getLocalPlayer shows it, so the match reads the
    // alias when it is asked.
    a->setPlayerAlias("Ann");
    const auto local = fa.match->getLocalPlayer();
    EXPECT_EQ(local.playerID, a->getPlayerID());
    EXPECT_EQ(local.playerAlias, "Ann");
    EXPECT_TRUE(local.avatarPath.empty());
    EXPECT_EQ(fa.match->getExpectedPlayerCount(), 0);
}

// With no other service the search fails at once, with code 0 but a message, which is why
// isSuccess is false.
TEST_F(Loopback, ALoneSearchWaitsWhileAnotherServiceExistsAndFailsWithout) {
    a = MultiplayerLoopback::create();
    {
        Found alone;
        a->findAutoMatch(request(2), into(alone));
        update(8);
        EXPECT_EQ(alone.calls, 1);
        EXPECT_EQ(alone.match, nullptr);
        EXPECT_EQ(alone.error.code, 0);
        EXPECT_EQ(alone.error.message,
                  "Not enough players available. Create more Loopback Services to solve the problem.");
        EXPECT_FALSE(alone.error.isSuccess());
        // A minimum that does not fit a signed number is a huge unsigned one.
        Found negative;
        a->findAutoMatch(request(-1), into(negative));
        update(8);
        EXPECT_EQ(negative.calls, 1);
        EXPECT_EQ(negative.match, nullptr);
    }

    b = MultiplayerLoopback::create();
    Found fa, fb;
    a->findAutoMatch(request(2), into(fa));
    update(30);
    // Sixty updates (600 ms) pass with b present but not searching: a's request stays waiting even
    // after the cancel, and its callback runs once b searches.
    a->cancelAutoMatch();  // does not withdraw the request
    update(30);
    EXPECT_EQ(fa.calls, 0);
    b->findAutoMatch(request(2), into(fb));
    update(8);
    EXPECT_EQ(fa.calls, 1);
    EXPECT_EQ(fb.calls, 1);
    EXPECT_NE(fa.match, nullptr);
}

TEST_F(Loopback, EveryWaitingServiceIsMatched) {
    a = MultiplayerLoopback::create();
    b = MultiplayerLoopback::create();
    auto c = MultiplayerLoopback::create();
    Found fa, fb, fc, replaced;
    a->findAutoMatch(request(3), into(replaced));
    update(8);
    a->findAutoMatch(request(3), into(fa));  // a newer request replaces a's callback
    b->findAutoMatch(request(3), into(fb));
    update(8);
    EXPECT_EQ(fa.calls + fb.calls, 0);
    // c asks for only 2, yet all three waiting services join one match: a and b could not meet
    // their minimum of 3 until c came, and ids follow request order.
    c->findAutoMatch(request(2), into(fc));
    update(8);
    EXPECT_EQ(replaced.calls, 0);
    ASSERT_EQ(fa.calls + fb.calls + fc.calls, 3);
    const std::vector<std::string> ids = {a->getPlayerID(), b->getPlayerID(), c->getPlayerID()};
    EXPECT_EQ(fc.match->getPlayerIDs(), ids);
    EXPECT_EQ(fa.match->getPlayerIDs(), ids);
}

TEST_F(Loopback, AddingPlayersIsNotImplemented) {
    matchPair();
    int calls = 0;
    MultiplayerError error;
    // The callback runs inside the call, before any update, with code 0 and a message; a null
    // callback is accepted on the next line.
    a->addPlayersToMatch(matchA.get(), request(3), [&](const MultiplayerError& e) {
        ++calls;
        error = e;
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(error.code, 0);
    EXPECT_EQ(error.message, "Not implemented");
    a->addPlayersToMatch(matchA.get(), request(3), nullptr);
}

TEST_F(Loopback, BroadcastsReachTheSenderAtOnceAndAHeldPeerAfterItsStart) {
    matchPair();
    Recorder atA, atB, leavesAtFirst;
    matchA->addListener(&atA);
    matchB->addListener(&atB);
    matchB->addListener(&leavesAtFirst);
    // This listener removes itself on its first delivery, so it must see "one" and nothing after
    // it.
    leavesAtFirst.onData = [&] { matchB->removeListener(&leavesAtFirst); };
    matchA->start();

    const auto first = bytes("one");
    EXPECT_TRUE(matchA->sendDataToAllPlayers(first, MultiplayerMatch::SendDataMode::RELIABLE));
    EXPECT_TRUE(matchA->sendDataToAllPlayers(bytes("two"), MultiplayerMatch::SendDataMode::UNRELIABLE));
    EXPECT_TRUE(matchA->sendDataToAllPlayers(bytes("three"), MultiplayerMatch::SendDataMode::RELIABLE));
    // Even the sender's own echo waits for the main queue.
    EXPECT_TRUE(atA.events.empty());  // never inside the send
    update(2);
    const std::string from = "data " + a->getPlayerID() + ":";
    EXPECT_EQ(atA.events, (Events{from + "one", from + "two", from + "three"}));
    EXPECT_EQ(atA.matches.front(), matchA.get());
    EXPECT_EQ(atA.buffers.front(), first.get());  // the sender's own buffer, not a copy
    EXPECT_TRUE(atB.events.empty());

    matchB->start();
    EXPECT_TRUE(atB.events.empty());  // posted, not delivered inside start
    bool afterStart = false;
    // Posted with no delay after start, this runs after the held messages only if start posted
    // them before it; afterStart proves all three arrived first.
    varko::runOnMainQueue([&] { afterStart = atB.events.size() == 3; }, 0);
    update(2);
    EXPECT_EQ(atB.events, (Events{from + "one", from + "two", from + "three"}));
    EXPECT_EQ(atB.matches.front(), matchB.get());
    EXPECT_EQ(atB.buffers.front(), first.get());
    // Each held message reaches the listeners present when it is delivered.
    EXPECT_EQ(leavesAtFirst.events, (Events{from + "one"}));
    EXPECT_TRUE(afterStart);

    // Started: later data goes straight through; a second start changes nothing.
    matchB->start();
    // An unknown id in the list is ignored, and since the sender is not listed it gets no echo.
    matchA->sendData(bytes("direct"), {b->getPlayerID(), "no such player"}, MultiplayerMatch::SendDataMode::RELIABLE);
    update(2);
    EXPECT_EQ(atB.events.back(), from + "direct");
    EXPECT_EQ(atB.events.size(), 4u);
    EXPECT_EQ(atA.events.size(), 3u);  // sendData reaches only the listed players
    // Listeners are removed while the Recorders still exist, because the fixture keeps the matches
    // alive through TearDown's twenty updates.
    matchA->removeAllListeners();
    matchB->removeAllListeners();
}

// A disconnect reaches a peer that has not started at once, while data sent before it stays held
// until that peer starts.
TEST_F(Loopback, StateChangeBeforeStartComesBeforeHeldData) {
    matchPair();
    Recorder atA, atB;
    matchA->addListener(&atA);
    matchB->addListener(&atB);
    matchA->start();
    matchA->sendDataToAllPlayers(bytes("held"), MultiplayerMatch::SendDataMode::RELIABLE);
    matchA->disconnect();
    update(2);
    // The peer sees the state value 2 for the disconnecting player right away, and the held data
    // is not yet delivered.
    EXPECT_EQ(atB.events, (Events{"state " + a->getPlayerID() + ":2"}));
    EXPECT_EQ(atB.matches.front(), matchB.get());
    // The disconnecting side hears only its own echo, and keeps its ids and place.
    EXPECT_EQ(atA.events, (Events{"data " + a->getPlayerID() + ":held"}));
    EXPECT_EQ(a->getCurrentMatch(), matchA);
    EXPECT_EQ(matchA->getPlayerIDs().size(), 2u);

    matchB->start();
    update(2);
    EXPECT_EQ(atB.events, (Events{"state " + a->getPlayerID() + ":2", "data " + a->getPlayerID() + ":held"}));
    matchA->removeAllListeners();
    matchB->removeAllListeners();
}

TEST_F(Loopback, PlayerLookupAnswersForEveryId) {
    matchPair();
    b->setPlayerAlias("Bea");
    std::vector<MultiplayerMatch::PlayerInfo> all;
    int calls = 0;
    // An empty id list with true asks for every player; the answer comes in match order, each with
    // its current alias.
    matchA->requestPlayersInfo(
        {}, true, [&](const std::vector<MultiplayerMatch::PlayerInfo>& infos, const MultiplayerError& error) {
            ++calls;
            all = infos;
            EXPECT_TRUE(error.isSuccess());
        });
    // The lookup answers only through the main queue, never inside the call.
    EXPECT_EQ(calls, 0);
    update(2);
    ASSERT_EQ(calls, 1);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].playerID, a->getPlayerID());
    EXPECT_EQ(all[0].playerAlias, "Player" + a->getPlayerID());
    EXPECT_EQ(all[1].playerID, b->getPlayerID());
    EXPECT_EQ(all[1].playerAlias, "Bea");
    EXPECT_TRUE(all[1].avatarPath.empty());

    std::vector<MultiplayerMatch::PlayerInfo> some;
    // Each requested id gets an entry in the requested order, and an unknown one comes back with
    // an empty alias.
    matchA->requestPlayersInfo(
        {"no such player", b->getPlayerID()}, false,
        [&](const std::vector<MultiplayerMatch::PlayerInfo>& infos, const MultiplayerError&) { some = infos; });
    update(2);
    ASSERT_EQ(some.size(), 2u);
    EXPECT_EQ(some[0].playerID, "no such player");
    EXPECT_TRUE(some[0].playerAlias.empty());
    EXPECT_EQ(some[1].playerAlias, "Bea");
}

// Adding the same listener twice registers it once, so two messages give it two events; removing
// nullptr changes nothing.
TEST_F(Loopback, ListenersAreRegisteredOnceAndMayLeaveDuringADelivery) {
    matchPair();
    Recorder twice, leaver, after;
    matchA->addListener(&twice);
    matchA->addListener(&twice);
    matchA->addListener(&leaver);
    matchA->addListener(&after);
    leaver.onData = [&] { matchA->removeListener(&leaver); };
    matchA->removeListener(nullptr);
    matchA->start();
    matchA->sendDataToAllPlayers(bytes("x"), MultiplayerMatch::SendDataMode::RELIABLE);
    matchA->sendDataToAllPlayers(bytes("y"), MultiplayerMatch::SendDataMode::RELIABLE);
    update(2);
    EXPECT_EQ(twice.events.size(), 2u);
    // leaver removes itself during "x" and misses "y", while the listener after it still gets
    // both.
    EXPECT_EQ(leaver.events.size(), 1u);
    EXPECT_EQ(after.events.size(), 2u);
    matchA->removeAllListeners();
    // After removeAllListeners, a later broadcast reaches nobody.
    matchA->sendDataToAllPlayers(bytes("z"), MultiplayerMatch::SendDataMode::RELIABLE);
    update(2);
    EXPECT_EQ(twice.events.size(), 2u);
}

TEST_F(Loopback, ServiceDestroyedWhileWaitingIsForgotten) {
    a = MultiplayerLoopback::create();
    b = MultiplayerLoopback::create();
    auto c = MultiplayerLoopback::create();
    Found fa, fb, fc, early;
    a->findAutoMatch(request(2), into(fa));
    update(8);  // a waits
    const std::string aId = a->getPlayerID();
    // a is released while waiting, so it is dropped from the waiting list and its callback never
    // runs.
    a.reset();

    // Released before its matching step: it never joins.
    auto d = MultiplayerLoopback::create();
    d->findAutoMatch(request(2), into(early));
    // d is released before any update, so its request is never matched and its callback never
    // runs.
    d.reset();

    b->findAutoMatch(request(2), into(fb));
    c->findAutoMatch(request(2), into(fc));
    update(8);
    EXPECT_EQ(fa.calls, 0);
    EXPECT_EQ(early.calls, 0);
    ASSERT_EQ(fb.calls, 1);
    ASSERT_NE(fb.match, nullptr);
    // b and c form a match of their own, with no trace of the released services.
    EXPECT_EQ(fb.match->getPlayerIDs(), (std::vector<std::string>{b->getPlayerID(), c->getPlayerID()}));
}

TEST_F(Loopback, PostedWorkKeepsTheSendingMatchAndServiceAlive) {
    matchPair();
    Recorder atB;
    matchB->addListener(&atB);
    matchB->start();
    const std::string aId = a->getPlayerID();
    matchA->sendDataToAllPlayers(bytes("last words"), MultiplayerMatch::SendDataMode::RELIABLE);
    int lookups = 0;
    matchA->requestPlayersInfo({}, false,
                               [&](const std::vector<MultiplayerMatch::PlayerInfo>& infos, const MultiplayerError&) {
                                   lookups = static_cast<int>(infos.size());
                               });
    matchA->disconnect();
    // The game lets go of the sending side before the main queue runs.
    std::weak_ptr<MultiplayerMatch> weakMatch = matchA;
    std::weak_ptr<MultiplayerLoopback> weakService = a;
    matchA.reset();
    a.reset();
    // The posted deliveries still hold the match alive until the main queue runs them.
    EXPECT_FALSE(weakMatch.expired());
    update(2);
    // Data and the disconnect notice arrive in the order they were sent, and the lookup still
    // answers for both players.
    EXPECT_EQ(atB.events, (Events{"data " + aId + ":last words", "state " + aId + ":2"}));
    EXPECT_EQ(lookups, 2);
    // Once the posted work has run, nothing holds the match or its service any longer.
    EXPECT_TRUE(weakMatch.expired());
    EXPECT_TRUE(weakService.expired());
    matchB->removeAllListeners();
}

TEST_F(Loopback, AMatchOutlivingItsServiceStillAnswers) {
    matchPair();
    const std::string aId = a->getPlayerID();
    a.reset();
    // With its service gone, the match still reports its local player and can still send to its
    // peer.
    EXPECT_EQ(matchA->getLocalPlayerID(), aId);
    EXPECT_EQ(matchA->getLocalPlayer().playerID, aId);
    Recorder atB;
    matchB->addListener(&atB);
    matchB->start();
    matchA->sendDataToAllPlayers(bytes("orphan"), MultiplayerMatch::SendDataMode::RELIABLE);
    update(2);
    EXPECT_EQ(atB.events, (Events{"data " + aId + ":orphan"}));
    matchB->removeAllListeners();
}

}  // namespace
