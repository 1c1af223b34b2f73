// The online handler from the menu's request to "every player known and ready", on the offscreen
// context at a fixed 1/64 s step, over a recording multiplayer service, fake platform matches and a
// scripted match-event service: the wait shown and the substitute's timer, the search and its
// errors, invitations, the handshakes taken up and those dropped, the broadcast, and leaving. The
// versus screen is written as versus_searching.png (the countdown) and versus_found.png (the
// opponent revealed).
#include "game/flow/handlers/XJMatchHandlerOnline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/files/UserDefault.h"
#include "game/gui/dialogs/XJAlert.h"
#include "tests/game/flow/handlers/OnlineHandlerTest.h"
#include "tests/support/LogLines.h"
#include "varko/utils/Cipher.h"
#include "varko/utils/Json.h"

namespace {

using onlinetest::CountingOnline;
using onlinetest::FakeOnlineMatch;
using onlinetest::OnlineHandlerTest;
using OnlineState = XJMatchHandlerOnline::OnlineState;
using varko::multiplayer::MultiplayerError;
using varko::multiplayer::PeerLogLimiter;

// Starts a random search with the amateur() request and checks the state before any answer. There
// is one automatic search, one start event and a versus screen with two panels. The local player
// is the only player and is already at stage 2, connected and not invited. Its handshake carries a
// level 1 local player.
TEST_F(OnlineHandlerTest, ARandomOpponentSearchShowsTheVersusScreenSearchesAndAsksForTheWait) {
    CountingOnline& online = start(amateur());
    EXPECT_EQ(online.getOnlineState(), OnlineState::Searching);
    ASSERT_EQ(service->searches.size(), 1u);
    EXPECT_TRUE(service->searches[0].automatic);
    EXPECT_EQ(web.starts.size(), 1u);
    ASSERT_NE(versus(), nullptr);
    ASSERT_EQ(versus()->getPlayers().size(), 2u) << "one panel per player slot";

    ASSERT_EQ(online.getPlayers().size(), 1u);
    const auto& local = online.getPlayers().front();
    EXPECT_EQ(local, online.getLocalPlayerState());
    EXPECT_EQ(local->stage, 2);
    EXPECT_TRUE(local->connected);
    EXPECT_FALSE(local->handshake.invited);
    // The two handshake randoms can differ from run to run, so only their range, 1 to 100000
    // inclusive, is checked.
    EXPECT_GE(local->handshake.random1, 1);
    EXPECT_LE(local->handshake.random1, 100000);
    EXPECT_GE(local->handshake.random2, 1);
    EXPECT_LE(local->handshake.random2, 100000);
    ASSERT_TRUE(local->handshake.player);
    EXPECT_EQ(local->handshake.player->kind, XJPlayerKind::local);
    EXPECT_EQ(local->handshake.player->level, 1);
}

// Each case feeds one estimate answer (eta, allowBot, maxEta) and expects the fallback delay and
// whether the substitute timer fires. Examples: eta 200 is cut to 120, eta 10 is raised to 30, and
// eta -1 takes maxEta 90. Eta 100 with a substitute allowed gives 30, while eta 50 with a
// substitute keeps 50.
TEST_F(OnlineHandlerTest, TheEstimateSetsTheWaitTheCountdownAndTheSubstitutesTimer) {
    struct Case {
        const char* name;
        int eta;
        bool allowBot;
        int maxEta;
        int fallback;
        bool timer;
    };
    const Case cases[] = {
        {"eta 45, no substitute", 45, false, 0, 45, false},
        {"eta 200 is cut to 120", 200, false, 0, 120, false},
        {"no estimate takes the bound of 90", -1, false, 90, 90, false},
        {"a long wait with a substitute takes 30", 100, true, 0, 30, true},
        {"eta 50 with a substitute", 50, true, 0, 50, true},
        {"eta 10 is raised to 30", 10, false, 0, 30, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountingOnline& online = start(amateur());
        // The answer's allowBot replaces the request's value, so a case without a substitute also
        // clears it on the request.
        web.answer(c.eta, c.allowBot, c.maxEta);
        EXPECT_EQ(online.getFallbackDelay(), c.fallback);
        EXPECT_EQ(online.getRequest().allowBot, c.allowBot) << "the answer decides";
        EXPECT_TRUE(online.isMatchEndPending());
        // The countdown shows more than the delay itself. For fallback 45 the shown value must lie
        // between 48 and 53.
        EXPECT_GE(shownSeconds(), c.fallback + 3);
        EXPECT_LE(shownSeconds(), c.fallback + 8);
        // Half a second before the delay nothing fires, and half a second after it only the cases
        // with a timer have one call. For eta 50 with a substitute there are none at 49.5 s and
        // one at 50.5 s.
        advance(c.fallback - 0.5);
        EXPECT_EQ(handler->fallbacks, 0);
        advance(1.0);
        EXPECT_EQ(handler->fallbacks, c.timer ? 1 : 0);
        // Leaving and ticking ends this case's run, so the next start begins from a handler that
        // has left.
        handler->exit(false);
        tick();
    }
}

// With eta 100 and a substitute the delay is 30 s. At 29.9 s there is no substitute, no cancel and
// no end event. At 30.1 s there is one of each, and the end reason is REASON_BOT.
TEST_F(OnlineHandlerTest, TheSubstituteIsCalledAfterThirtySecondsAndTheSearchEndsAsBot) {
    start(amateur());
    web.answer(100, true);
    advance(29.9);
    EXPECT_EQ(handler->fallbacks, 0);
    EXPECT_EQ(service->cancels, 0);
    EXPECT_TRUE(web.ends.empty());
    advance(0.2);
    EXPECT_EQ(handler->fallbacks, 1);
    EXPECT_EQ(service->cancels, 1) << "the search stops for the substitute";
    EXPECT_EQ(web.ends, std::vector<XJNetworkUtils::Reason>{XJNetworkUtils::REASON_BOT});
}

// A match found before the estimate arrives makes the late answer leave the searching text shown,
// with no countdown and 0 seconds remaining. The answer still arms the end event, so leaving sends
// exactly one REASON_EXIT and no substitute is called.
TEST_F(OnlineHandlerTest, AnEstimateAfterTheMatchWasFoundOnlyArmsTheEndEvent) {
    CountingOnline& online = start(amateur());
    found();
    EXPECT_EQ(online.getOnlineState(), OnlineState::Matched);
    EXPECT_TRUE(web.ends.empty()) << "no start was answered yet";
    web.answer(100, true);
    EXPECT_EQ(shownSeconds(), -1) << "still the searching text";
    EXPECT_EQ(versus()->getRemainingSeconds(), 0);
    EXPECT_TRUE(online.isMatchEndPending());
    advance(31.0);
    EXPECT_EQ(handler->fallbacks, 0) << "no substitute once a match is found";
    online.exit(false);
    EXPECT_EQ(web.ends, std::vector<XJNetworkUtils::Reason>{XJNetworkUtils::REASON_EXIT});
}

// Neither the matchmaker screen (autoMatch false) nor an accepted invitation sends a start event.
// The first makes one search that is not automatic. Both mark the local handshake as invited.
TEST_F(OnlineHandlerTest, InvitationsAndTheMatchmakerScreenSendNoStartEvent) {
    XJMultiplayerRequest friends = amateur();
    friends.autoMatch = false;
    friends.allowBot = false;
    start(friends);
    EXPECT_TRUE(web.starts.empty());
    ASSERT_EQ(service->searches.size(), 1u);
    EXPECT_FALSE(service->searches[0].automatic) << "the platform's matchmaker screen";
    EXPECT_TRUE(handler->getLocalPlayerState()->handshake.invited);
    // The first run is left and ticked before the invitation run starts.
    handler->exit(false);
    tick();

    XJMultiplayerRequest invited;
    invited.invitation = std::make_shared<FakeOnlineMatch>("me", std::vector<std::string>{"friend", "me"});
    start(invited);
    EXPECT_TRUE(web.starts.empty());
    EXPECT_TRUE(handler->getLocalPlayerState()->handshake.invited);
}

// An invitation makes no search. At 0.15 s the match has not been started, and by 0.25 s it has.
// Taking it up starts the match once, adds one listener and sends the handshake at once. The local
// id comes from the match ("me"), and no end event is sent because no start was sent.
TEST_F(OnlineHandlerTest, AnInvitationIsTakenUpAfterAFifthOfASecondWithTheHandshakeAtOnce) {
    auto match = std::make_shared<FakeOnlineMatch>("me", std::vector<std::string>{"friend", "me"});
    XJMultiplayerRequest invited;
    invited.invitation = match;
    CountingOnline& online = start(invited);
    EXPECT_TRUE(service->searches.empty()) << "no search with an invitation";
    run(0.15);
    EXPECT_EQ(match->starts, 0);
    run(0.1);
    EXPECT_EQ(online.getOnlineState(), OnlineState::Matched);
    EXPECT_EQ(match->starts, 1);
    EXPECT_EQ(match->listeners.size(), 1u);
    EXPECT_EQ(handshakesSent(*match), 1);
    EXPECT_EQ(online.getLocalPlayerState()->handshake.player->playerId, "me");
    EXPECT_TRUE(web.ends.empty());
}

// Leaving at 0.1 s, before the fifth of a second has passed, must cancel the pending take-up. A
// full second later the match is still unstarted, has no listener, has received no handshake and
// is not Matched.
TEST_F(OnlineHandlerTest, LeavingBeforeTheInvitationIsTakenUpLeavesItUntaken) {
    auto match = std::make_shared<FakeOnlineMatch>("me", std::vector<std::string>{"friend", "me"});
    XJMultiplayerRequest invited;
    invited.invitation = match;
    CountingOnline& online = start(invited);
    run(0.1);
    online.exit(false);
    run(1.0);
    EXPECT_EQ(match->starts, 0) << "the player was pulled back into the match";
    EXPECT_TRUE(match->listeners.empty());
    EXPECT_EQ(handshakesSent(*match), 0);
    EXPECT_NE(online.getOnlineState(), OnlineState::Matched);
}

// The search callback gets no match and error 7. The error text becomes the alert's message under
// the title ERROR, with RETRY as button 0 and EXIT as button 1. The handler stays Searching, and
// RETRY makes a second search within half a second and closes every dialog.
TEST_F(OnlineHandlerTest, AMatchmakingErrorOffersRetryAndExitAndRetrySearchesOnceMore) {
    start(amateur());
    service->searches.back().callback(nullptr, MultiplayerError{7, "The network went away"});
    tick();
    // The dynamic_cast yields null if the top dialog is not an XJAlert, and the ASSERT then stops
    // the test.
    auto* alert = dynamic_cast<XJAlert*>(XJDialog::getTopDialog());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->getTitle(), "ERROR");
    EXPECT_EQ(alert->getMessage(), "The network went away");
    EXPECT_EQ(alert->getButtonTexts(), (std::vector<std::string>{"RETRY", "EXIT"}));
    EXPECT_EQ(handler->getOnlineState(), OnlineState::Searching);
    alert->pressButton(0);
    run(0.5);
    EXPECT_EQ(service->searches.size(), 2u);
    EXPECT_EQ(XJDialog::getOpenCount(), 0);
}

// Because the start was answered here (eta 45), EXIT cancels the one search, makes no new one and
// sends one REASON_EXIT end.
TEST_F(OnlineHandlerTest, ExitFromTheMatchmakingErrorLeavesTheSearch) {
    start(amateur());
    web.answer(45, false);
    service->searches.back().callback(nullptr, MultiplayerError{7, "no"});
    auto* alert = dynamic_cast<XJAlert*>(XJDialog::getTopDialog());
    ASSERT_NE(alert, nullptr);
    alert->pressButton(1);
    run(0.5);
    EXPECT_EQ(service->searches.size(), 1u);
    EXPECT_EQ(service->cancels, 1);
    EXPECT_EQ(web.ends, std::vector<XJNetworkUtils::Reason>{XJNetworkUtils::REASON_EXIT});
}

// Without an answered start, leaving cancels the search once and sends no finish and no end. A
// second exit cancels nothing more.
TEST_F(OnlineHandlerTest, LeavingTheSearchCancelsItAndSendsOneEndOnlyAfterAnAnsweredStart) {
    start(amateur());
    handler->exit(false);
    EXPECT_EQ(service->cancels, 1);
    EXPECT_EQ(service->finishes, 0);
    EXPECT_TRUE(web.ends.empty()) << "the start was never answered";
    handler->exit(false);
    EXPECT_EQ(service->cancels, 1) << "once per search";

    // In the second run the start is answered, so two exits give exactly one REASON_EXIT end. A
    // search answer that arrives after leaving, with a match and no error, does not move the
    // handler out of Searching.
    start(amateur());
    web.answer(45, false);
    handler->exit(false);
    handler->exit(false);
    EXPECT_EQ(web.ends, std::vector<XJNetworkUtils::Reason>{XJNetworkUtils::REASON_EXIT});
    // A late answer of the search finds the handler gone from it.
    service->searches.back().callback(std::make_shared<FakeOnlineMatch>("me", std::vector<std::string>{"me"}), {});
    EXPECT_EQ(handler->getOnlineState(), OnlineState::Searching);
}

// Once a peer's handshake has made it a player, stopping matchmaking finishes the search instead
// of cancelling it. Calling it twice still gives one finish.
TEST_F(OnlineHandlerTest, StoppingTheSearchWithAPeerKnownFinishesIt) {
    CountingOnline& online = start(amateur());
    auto match = found();
    deliver(peerHandshake().toJson(), "peer", match.get());
    ASSERT_EQ(online.getPlayers().size(), 2u);
    online.stopMatchmaking();
    online.stopMatchmaking();
    EXPECT_EQ(service->finishes, 1);
    EXPECT_EQ(service->cancels, 0);
}

// A peer's handshake adds it as the second player at stage 1, waiting for its info. Its id is the
// sender given by the platform, its kind is remote, and its random1 is the 321 that
// peerHandshake() carries. One info request for ["peer"] goes out and avatars are asked for.
// findPlayerState finds both ids and returns null for an unknown one.
TEST_F(OnlineHandlerTest, APeersHandshakeMakesItAReadyRemotePlayerAndThePlayersAreComplete) {
    CountingOnline& online = start(amateur());
    auto match = found();
    deliver(peerHandshake().toJson(), "peer", match.get());
    ASSERT_EQ(online.getPlayers().size(), 2u);
    const auto peer = online.getPlayers()[1];
    EXPECT_EQ(peer->stage, 1);
    EXPECT_EQ(peer->handshake.player->playerId, "peer") << "the platform's id, not the handshake's";
    EXPECT_EQ(peer->handshake.player->kind, XJPlayerKind::remote);
    EXPECT_EQ(peer->handshake.random1, 321);
    ASSERT_EQ(match->infoRequests.size(), 1u);
    EXPECT_EQ(match->infoRequests[0], std::vector<std::string>{"peer"});
    EXPECT_TRUE(match->avatarsAsked);
    EXPECT_EQ(online.findPlayerState("peer"), peer);
    EXPECT_EQ(online.findPlayerState("me"), online.getLocalPlayerState());
    EXPECT_EQ(online.findPlayerState("nobody"), nullptr);

    // An info answer that fails still moves the peer to stage 2, and with every player ready the
    // state becomes PreMatch.
    match->answerInfo({}, MultiplayerError{3, "no info"});
    EXPECT_EQ(peer->stage, 2) << "ready without the info";
    EXPECT_EQ(online.getOnlineState(), OnlineState::PreMatch);
    // A repeated handshake changes nothing.
    deliver(peerHandshake("Other").toJson(), "peer", match.get());
    // The second handshake carries the alias "Other", but the first alias "Ana" is kept and no
    // player is added.
    EXPECT_EQ(online.getPlayers().size(), 2u);
    EXPECT_EQ(peer->handshake.player->alias, "Ana");
}

TEST_F(OnlineHandlerTest, TheLocalEchoIsTheLocalRecordAndIsIgnored) {
    CountingOnline& online = start(amateur());
    auto match = found();
    // Right after the match is found exactly one message has gone out, the set-up handshake, and
    // here it is fed back as if sent by "me".
    ASSERT_EQ(match->sends.size(), 1u);
    handler->onDataReceived(match.get(), match->sends[0].data, "me");
    EXPECT_EQ(online.getPlayers().size(), 1u);
    EXPECT_TRUE(match->infoRequests.empty());
}

// Each case refuses a handshake: a sender not among the match ids, level 2 against a level 1
// search, a model with ptm 0, or a field key that holds a newline. Each must produce the dropped
// line as exactly one line of output, with no player added and no info asked for.
TEST_F(OnlineHandlerTest, HandshakesThatMayNotJoinAreDroppedWithALogLine) {
    struct Case {
        const char* name;
        std::string sender;
        std::function<void(XJMessageHandshake&)> change;
        std::vector<std::string> ids;
    };
    const Case cases[] = {
        {"an id not in the match", "stranger", [](XJMessageHandshake&) {}, {"peer", "me"}},
        {"level 2 against a search of level 1",
         "peer",
         [](XJMessageHandshake& h) { h.player->level = 2; },
         {"peer", "me"}},
        {"a model with ptm 0", "peer", [](XJMessageHandshake& h) { h.model.ptm = 0; }, {"peer", "me"}},
        {"an unknown field whose key breaks the log line",
         "peer",
         [](XJMessageHandshake& h) { h.model.field.key = "x\nforged line"; },
         {"peer", "me"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountingOnline& online = start(amateur());
        auto match = found(c.ids);
        XJMessageHandshake handshake = peerHandshake();
        c.change(handshake);
        // Stdout is captured around the delivery alone, so only its own lines are checked.
        testing::internal::CaptureStdout();
        deliver(handshake.toJson(), c.sender, match.get());
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(online.getPlayers().size(), 1u);
        EXPECT_NE(out.find("Handshake from a peer dropped"), std::string::npos) << out;
        // Counting '\n' catches a key whose raw newline would split the message into two lines.
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << "one line: " << out;
        EXPECT_TRUE(match->infoRequests.empty());
        online.exit(false);
        tick();
    }

    // A third remote player in a match for two.
    CountingOnline& online = start(amateur());
    // The match has three ids but room for two players. Once "peer" has joined, the handshake from
    // "third" is refused with a line mentioning "full", and the players stay at two.
    auto match = found({"peer", "third", "me"});
    deliver(peerHandshake().toJson(), "peer", match.get());
    testing::internal::CaptureStdout();
    deliver(peerHandshake("Third").toJson(), "third", match.get());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(online.getPlayers().size(), 2u);
    EXPECT_NE(out.find("full"), std::string::npos) << out;
}

// A frame under the game's key whose payload deciphers to no JSON; null if it cannot be made.
std::shared_ptr<XJMultiplayerMatch::Data> junkFrame() {
    // The key is read from the same setting the game uses, falling back to the default key. This
    // makes the frame decipher while its text, a JSON object cut off after its first key, parses
    // to nothing.
    const std::string key = dk::UserDefault::getInstance()->getStringForKey(XJMultiplayerMatch::kMessageKeySetting,
                                                                            XJMultiplayerMatch::kDefaultMessageKey);
    const std::string text = "{\"msg\":";
    const auto cipher = varko::Cipher::encrypt(text.data(), text.size(), key);
    return cipher ? std::make_shared<XJMultiplayerMatch::Data>(*cipher) : nullptr;
}

// Frames a peer may send within every transport limit (900 a second, 64 at most an update) whose
// payloads decipher to no JSON, or are too long to read.
TEST_F(OnlineHandlerTest, JunkFromAPeerIsLoggedOnceAndThenCountedOnceASecond) {
    // Here 900 junk frames come from the player "peer" and one from "third", which is not a
    // player. Each source writes "Parse error" once at once. After a second only the player's line
    // has a count, 899 = 900 - 1, since the single frame from "third" was not repeated.
    CountingOnline& online = start(amateur());
    auto match = found({"peer", "third", "me"});
    const auto junk = junkFrame();
    ASSERT_TRUE(junk);
    // The oversized frame is 16 bytes above the payload limit, filled with byte 7. The expected
    // text below gives 16384 + 16 = 16400 bytes.
    const auto oversized = std::make_shared<XJMultiplayerMatch::Data>(XJMultiplayerMatch::kMaxPayloadBytes + 16, 7);
    using Lines = std::vector<std::string>;
    // "peer" is a player; "third" has not been taken up as one.
    deliver(peerHandshake().toJson(), "peer", match.get());
    ASSERT_EQ(online.getPlayers().size(), 2u);

    {
        dk::test::LogLines log;
        constexpr int kFrames = 900;
        for (int i = 0; i < kFrames; ++i) handler->onDataReceived(match.get(), junk, "peer");
        handler->onDataReceived(match.get(), junk, "third");
        EXPECT_EQ(log.lines(), (Lines{"Parse error", "Parse error"})) << "once from the player, once from the others";
        advance(1.0);
        EXPECT_EQ(
            log.lines(),
            (Lines{"Parse error", "Parse error", "Parse error (repeated " + std::to_string(kFrames - 1) + " times)"}));
    }

    // Two seconds more of both kinds, 7 + 7 frames an update: the line that goes on repeating is not
    // written again, only its count once a second; the new line once, then its count.
    dk::test::LogLines log;
    // 128 updates of 1/64 s make two seconds, with 7 junk frames and 7 oversized frames in each,
    // so 896 of each kind.
    for (int update = 0; update < 128; ++update) {
        for (int i = 0; i < 7; ++i) {
            handler->onDataReceived(match.get(), junk, "peer");
            handler->onDataReceived(match.get(), oversized, "peer");
        }
        advance(kStep);
    }
    const Lines lines = log.lines();
    const std::string tooLong = "Message of 16400 bytes dropped: above the limit of 16384";
    // The parse line is still being counted from the first block, so it never appears whole again,
    // while the oversized line is new and appears whole once. Equal counts for the two substrings
    // mean every parse line is a repeat line. Two seconds allow two or three of them, and at most
    // three oversized lines in all.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Parse error"), 0) << lines.size();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), tooLong), 1) << lines.size();
    EXPECT_EQ(log.count("Parse error (repeated "), log.count("Parse error"));
    EXPECT_GE(log.count("Parse error"), 2u);
    EXPECT_LE(log.count("Parse error"), 3u);
    EXPECT_LE(log.count(tooLong), 3u);
    EXPECT_EQ(online.getPlayers().size(), 2u) << "no junk made a player";
}

// Each case loses the peer before the players are complete: it disconnects before its handshake,
// stays silent past kPeerWait, sends only refused handshakes (ptm 0.5) for five handshake periods,
// or leaves after its handshake but before its info. Every case must give the match up and search
// again.
TEST_F(OnlineHandlerTest, APeerLostBeforeThePlayersAreCompleteIsGivenUpAndTheSearchGoesOn) {
    struct Case {
        const char* name;
        std::function<void(FakeOnlineMatch&)> lose;
    };
    const Case cases[] = {
        {"closes before its handshake",
         [this](FakeOnlineMatch& match) {
             handler->onPlayerStateChanged(&match, "peer", varko::multiplayer::kPlayerStateDisconnected);
         }},
        {"never sends a handshake", [this](FakeOnlineMatch&) { advance(XJMatchHandlerOnline::kPeerWait + 0.1); }},
        {"sends only handshakes that may not join",
         [this](FakeOnlineMatch& match) {
             XJMessageHandshake handshake = peerHandshake();
             handshake.model.ptm = 0.5f;
             for (int i = 0; i < 5; ++i) {
                 deliver(handshake.toJson(), "peer", &match);
                 advance(XJMatchHandlerOnline::kHandshakePeriod);
             }
         }},
        {"leaves after its handshake, before its info",
         [this](FakeOnlineMatch& match) {
             deliver(peerHandshake().toJson(), "peer", &match);
             handler->onPlayerStateChanged(&match, "peer", varko::multiplayer::kPlayerStateDisconnected);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountingOnline& online = start(amateur());
        const std::size_t searches = service->searches.size();
        // The estimate arms a 30 s substitute, so the giving up seen here comes from the peer
        // wait, not from the substitute.
        web.answer(100, true);  // a substitute may come after 30 s
        auto match = found();
        ASSERT_EQ(online.getOnlineState(), OnlineState::Matched);
        // Half a second short of kPeerWait the match is kept and no new search has started.
        advance(XJMatchHandlerOnline::kPeerWait - 0.5);
        EXPECT_EQ(service->searches.size(), searches) << "within the wait nothing is given up";

        testing::internal::CaptureStdout();
        c.lose(*match);
        const std::string out = testing::internal::GetCapturedStdout();
        // Giving up logs "searching again", returns to Searching, disconnects the match once and
        // removes its listener. It starts one new search, leaves only the local player and clears
        // the local player's match.
        EXPECT_NE(out.find("searching again"), std::string::npos) << out;
        EXPECT_EQ(online.getOnlineState(), OnlineState::Searching);
        EXPECT_EQ(match->disconnects, 1) << "the connection is closed";
        EXPECT_TRUE(match->listeners.empty());
        ASSERT_EQ(service->searches.size(), searches + 1) << "a new search";
        EXPECT_EQ(online.getPlayers().size(), 1u);
        EXPECT_EQ(online.getLocalPlayerState()->match, nullptr);

        // The new search finds another peer, who joins.
        auto second = found();
        // A second match found by the new search completes normally: its handshake plus a failed
        // info answer reach PreMatch with two players.
        deliver(peerHandshake("Bea").toJson(), "peer", second.get());
        second->answerInfo({}, MultiplayerError{3, "no info"});
        EXPECT_EQ(online.getOnlineState(), OnlineState::PreMatch);
        EXPECT_EQ(online.getPlayers().size(), 2u);
        online.exit(false);
        tick();
    }

    // With nobody else around, the substitute still comes after its delay.
    CountingOnline& online = start(amateur());
    // The peer wait gives the match up first. 30.1 s later at least 30 s have passed since the
    // answer, and the substitute has been called once.
    web.answer(100, true);
    auto match = found();
    advance(XJMatchHandlerOnline::kPeerWait + 0.1);
    EXPECT_EQ(online.getOnlineState(), OnlineState::Searching);
    advance(30.1);
    EXPECT_EQ(online.fallbacks, 1);
}

// A peer that connects and leaves at once, over and over: each is a new match given up, and the log
// holds the line to once and then its count once a second.
TEST_F(OnlineHandlerTest, PeersThatConnectAndLeaveOverAndOverAreLoggedOnceAndThenCounted) {
    // 150 matches are found and lost one step apart, 150/64 ≈ 2.3 s in all, and each starts a new
    // search. The whole give-up line appears once, and at most four lines mention "searching
    // again": the whole line plus about one count a second.
    CountingOnline& online = start(amateur());
    dk::test::LogLines log;
    const std::size_t searches = service->searches.size();
    for (int i = 0; i < 150; ++i) {
        auto match = found();
        ASSERT_EQ(online.getOnlineState(), OnlineState::Matched);
        handler->onPlayerStateChanged(match.get(), "peer", varko::multiplayer::kPlayerStateDisconnected);
        ASSERT_EQ(online.getOnlineState(), OnlineState::Searching);
        advance(kStep);
    }
    EXPECT_EQ(service->searches.size(), searches + 150) << "each is given up and the search goes on";
    const std::string line = "Match given up before the game: the peer left before its handshake; searching again";
    const std::vector<std::string> lines = log.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 1) << lines.size();
    EXPECT_LE(log.count("searching again"), 4u) << lines.size();
}

// A peer that connects 20 times a second under a new player id each time, says hello, sends a
// handshake that is refused and leaves: its ids are its own word, so they do not make its lines new.
// Each line is written once and then only counted, once a second, and every refusal is in a count.
TEST_F(OnlineHandlerTest, RefusedHandshakesUnderANewIdEveryConnectionAreLoggedOnceAndThenCounted) {
    struct Case {
        const char* name;
        std::function<void(XJMessageHandshake&)> spoil;
    };
    const Case cases[] = {
        {"a model the game does not build", [](XJMessageHandshake& h) { h.model.ptm = 0.5f; }},
        {"another level", [](XJMessageHandshake& h) { h.player->level = 3; }},
    };
    // 60 connections 0.05 s apart take 3 s.
    constexpr int kConnections = 60;
    constexpr double kPeriod = 0.05;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The shared limiter is cleared so that lines counted in the previous case do not carry
        // into this one.
        varko::multiplayer::PeerLogLimiter::shared().clear();
        CountingOnline& online = start(amateur());
        XJMessageHandshake handshake = peerHandshake();
        c.spoil(handshake);
        dk::test::LogLines log;
        for (int i = 0; i < kConnections; ++i) {
            const std::string id = "mallory-" + std::to_string(i);
            auto match = found({id, "me"});
            ASSERT_EQ(online.getOnlineState(), OnlineState::Matched);
            deliver(handshake.toJson(), id, match.get());
            ASSERT_EQ(online.getPlayers().size(), 1u) << "refused";
            handler->onPlayerStateChanged(match.get(), id, varko::multiplayer::kPlayerStateDisconnected);
            ASSERT_EQ(online.getOnlineState(), OnlineState::Searching);
            advance(kPeriod);
        }
        // The last second's counts.
        advance(PeerLogLimiter::kWindowSeconds + kPeriod);

        // Each kind of line: written whole once, then counts that add up to every connection.
        for (const std::string& head :
             {std::string("Handshake from a peer dropped: "), std::string("Match given up before the game: ")}) {
            std::vector<std::string> whole;
            std::size_t counted = 0;
            for (const std::string& line : log.lines()) {
                // rfind with position 0 matches only lines that start with head.
                if (line.rfind(head, 0) != 0) continue;
                const std::size_t repeated = line.find(" (repeated ");
                if (repeated == std::string::npos) {
                    whole.push_back(line);
                } else {
                    // " (repeated " is 11 characters, so the text after it starts with the number.
                    // stoul stops at the first character that is not a digit.
                    counted += std::stoul(line.substr(repeated + 11));
                }
            }
            EXPECT_EQ(whole.size(), 1u) << head << " written " << whole.size() << " times";
            // One whole line plus the counted repeats must account for all 60 refusals and all 60
            // give-ups.
            EXPECT_EQ(whole.size() + counted, std::size_t(kConnections)) << head;
        }
        // A count at most once a second, and no peer's other lines in place of these.
        EXPECT_LE(log.count("(repeated "), 2 * std::size_t(kConnections * kPeriod + 2)) << log.lines().size();
        EXPECT_EQ(log.count("not shown"), 0u);
        online.exit(false);
        tick();
    }
}

// Junk from a peer that connects 20 times a second under a new player id each time and leaves
// before any handshake: its ids do not make its lines new, while a player's own junk is its own.
TEST_F(OnlineHandlerTest, JunkUnderANewIdEveryConnectionIsLoggedOnceAndThenCounted) {
    // One junk frame per connection, 60 connections 0.05 s apart, each with a new id that leaves
    // before any handshake. The whole "Parse error" is written once and the rest is counted.
    // "Parse error (repeated " is 22 characters long, hence substr(22).
    PeerLogLimiter::shared().clear();
    CountingOnline& online = start(amateur());
    const auto junk = junkFrame();
    ASSERT_TRUE(junk);
    constexpr int kConnections = 60;
    constexpr double kPeriod = 0.05;
    dk::test::LogLines log;
    for (int i = 0; i < kConnections; ++i) {
        const std::string id = "mallory-" + std::to_string(i);
        auto match = found({id, "me"});
        ASSERT_EQ(online.getOnlineState(), OnlineState::Matched);
        handler->onDataReceived(match.get(), junk, id);
        handler->onPlayerStateChanged(match.get(), id, varko::multiplayer::kPlayerStateDisconnected);
        ASSERT_EQ(online.getOnlineState(), OnlineState::Searching);
        advance(kPeriod);
    }
    // The last second's counts.
    advance(PeerLogLimiter::kWindowSeconds + kPeriod);
    std::size_t whole = 0, counted = 0;
    for (const std::string& line : log.lines()) {
        if (line == "Parse error") ++whole;
        if (line.rfind("Parse error (repeated ", 0) == 0) counted += std::stoul(line.substr(22));
    }
    EXPECT_EQ(whole, 1u) << "written whole " << whole << " times";
    EXPECT_EQ(whole + counted, std::size_t(kConnections));

    // A player's junk is written under its own id, though the others' line is being counted.
    auto match = found({"peer", "me"});
    deliver(peerHandshake().toJson(), "peer", match.get());
    ASSERT_EQ(online.getPlayers().size(), 2u);
    // A frame from an id that is not a player keeps the shared non-player line under count. The
    // fresh log then records only the player's frame, which is written whole because it is logged
    // under the player's own id.
    handler->onDataReceived(match.get(), junk, "mallory-x");
    dk::test::LogLines playerLog;
    handler->onDataReceived(match.get(), junk, "peer");
    EXPECT_EQ(playerLog.lines(), std::vector<std::string>{"Parse error"});
    online.exit(false);
    tick();
}

// The alias repeats a 6-byte unit up to 204 bytes. The unit holds the bytes 0x01 and 0x7F and a
// two-byte é. The kept alias has 30 to 32 bytes with no control byte. Its first 8 bytes show both
// control bytes removed and é kept whole.
TEST_F(OnlineHandlerTest, ALongAliasWithControlCharactersIsCutTo32CleanBytes) {
    CountingOnline& online = start(amateur());
    auto match = found();
    std::string alias;
    while (alias.size() < 200) alias += "Zo\x01\x7F\xC3\xA9";
    deliver(peerHandshake(alias).toJson(), "peer", match.get());
    ASSERT_EQ(online.getPlayers().size(), 2u);
    const std::string& got = online.getPlayers()[1]->handshake.player->alias;
    EXPECT_LE(got.size(), 32u);
    EXPECT_GE(got.size(), 30u);
    for (unsigned char ch : got) EXPECT_FALSE(ch < 0x20 || ch == 0x7F) << int(ch);
    EXPECT_EQ(got.substr(0, 8), "Zo\xC3\xA9Zo\xC3\xA9");
}

// The handshake goes out at set-up and then every 2 s. There is still one at 1.9 s and a second
// one at 2.1 s. A third is sent at 4.1 s, though the state is already PreMatch.
TEST_F(OnlineHandlerTest, TheHandshakeGoesOutAtSetUpAndEveryTwoSecondsUntilTheBroadcastStops) {
    CountingOnline& online = start(amateur());
    auto match = found();
    EXPECT_EQ(handshakesSent(*match), 1);
    EXPECT_TRUE(online.isBroadcasting());
    advance(1.9);
    EXPECT_EQ(handshakesSent(*match), 1);
    advance(0.2);
    EXPECT_EQ(handshakesSent(*match), 2);
    deliver(peerHandshake().toJson(), "peer", match.get());
    match->answerInfo({});
    ASSERT_EQ(online.getOnlineState(), OnlineState::PreMatch);
    advance(2.0);
    EXPECT_EQ(handshakesSent(*match), 3) << "on through the pre-match";
    // Every handshake is the one document, "et" 0.
    auto first = XJMultiplayerMatch::decode(match->sends.front().data);
    auto last = XJMultiplayerMatch::decode(match->sends.back().data);
    // Comparing the first and last handshake as JSON text shows the document never changed between
    // sends.
    EXPECT_EQ(varko::jsonToString(*first), varko::jsonToString(*last));
    // After the broadcast stops, six more seconds add no handshake.
    online.stopHandshakeBroadcast();  // what the game's start does
    advance(6.0);
    EXPECT_EQ(handshakesSent(*match), 3);
}

// After a run that reached two players is left, run() starts again with only the local player.
TEST_F(OnlineHandlerTest, EveryRunStartsWithoutThePlayersOfTheLastOne) {
    CountingOnline& online = start(amateur());
    auto match = found();
    deliver(peerHandshake().toJson(), "peer", match.get());
    ASSERT_EQ(online.getPlayers().size(), 2u);
    online.exit(false);
    tick();
    online.run();
    EXPECT_EQ(online.getPlayers().size(), 1u);
    EXPECT_EQ(online.getPlayers().front(), online.getLocalPlayerState());
}

// With eta 45 the countdown shows 48 to 53 at first, so one second later it shows 47 to 52. This
// searching frame is written as versus_searching.png.
TEST_F(OnlineHandlerTest, TheVersusScreenCountsDownThenRevealsTheOpponent) {
    start(amateur());
    web.answer(45, false);
    run(1.0);
    const dk::test::Frame& searching = tick();
    EXPECT_TRUE(searching.writePng("versus_searching.png"));
    EXPECT_GE(shownSeconds(), 47);
    EXPECT_LE(shownSeconds(), 52);

    // The match is found, the peer's handshake and info arrive, and two seconds later the revealed
    // frame is written in PreMatch.
    auto match = found();
    deliver(peerHandshake("Ana Lucía").toJson(), "peer", match.get());
    match->answerInfo({{"peer", "Ana Lucía", "locale/almond589.dat"}});
    run(2.0);
    EXPECT_TRUE(tick().writePng("versus_found.png"));
    EXPECT_EQ(handler->getOnlineState(), OnlineState::PreMatch);
}

}  // namespace
