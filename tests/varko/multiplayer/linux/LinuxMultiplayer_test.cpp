// Two services of one process meeting over 127.0.0.1 on a free port (so tests may run in parallel),
// and peers written by hand that speak the wire format, well and badly. The engine loop is pumped
// with a fixed step; sockets on 127.0.0.1 answer within a few updates.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/BackgroundTicks.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/core/files/FileUtils.h"
#include "engine/core/files/UserDefault.h"
#include "tests/support/FrameProxy.h"
#include "tests/support/FreePort.h"
#include "tests/support/LogLines.h"
#include "tests/support/TestPaths.h"
#include "varko/multiplayer/MultiplayerMatchListener.h"
#include "varko/multiplayer/linux/LinuxMultiplayerMatch.h"
#include "varko/multiplayer/linux/LinuxMultiplayerService.h"

namespace {

using namespace varko::multiplayer;
using Bytes = std::vector<std::uint8_t>;
using Events = std::vector<std::string>;

constexpr float kStep = 0.01f;  // 10 ms engine updates
constexpr int kPatience = 3000;  // updates to wait for something that must happen

// Relays between the games, when a test puts one between them.
dk::test::FrameProxy* proxy = nullptr;

// Runs one engine update of kStep. If a test set a proxy, it then moves what arrived, so relayed
// frames advance in the same update.
void update(int count = 1) {
    for (int i = 0; i < count; ++i) {
        dk::Director::getInstance()->getScheduler()->update(kStep);
        if (proxy) proxy->pump();
        // Lets the kernel's side of 127.0.0.1 keep up with a tight loop.
        std::this_thread::yield();
    }
}

// done is checked before each update and once after the last, so a condition met by the final
// update still counts. The result is false after `limit` updates, 30 engine seconds by default.
bool updateUntil(const std::function<bool()>& done, int limit = kPatience) {
    for (int i = 0; i < limit; ++i) {
        if (done()) return true;
        update();
    }
    return done();
}

// A port nobody listens on now.
std::uint16_t freePort() {
    const std::uint16_t port = dk::test::freePort();
    // A port of 0 fails the test but lets it run on.
    if (port == 0) ADD_FAILURE() << "no free port";
    return port;
}

std::string rendezvousAt(std::uint16_t port) { return dk::test::loopbackAddress(port); }

// The send calls take data as a shared buffer, and the echo checks compare these pointers.
std::shared_ptr<MultiplayerMatch::Data> bytes(const std::string& text) {
    return std::make_shared<MultiplayerMatch::Data>(text.begin(), text.end());
}

// Uses the layer's frame layout: the big-endian length counts the type byte plus the body.
Bytes frame(int type, const Bytes& body) {
    const auto length = static_cast<std::uint32_t>(body.size() + 1);
    Bytes out = {std::uint8_t(length >> 24), std::uint8_t(length >> 16), std::uint8_t(length >> 8),
                 std::uint8_t(length), std::uint8_t(type)};
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A hello written by hand from the wire format, not by the layer's own encoder.
Bytes helloFrame(const std::string& id, const std::string& alias, std::uint32_t group, std::uint32_t attributes = 0) {
    // Version 1 as two big-endian bytes, then the id's length byte.
    Bytes body = {0, 1, std::uint8_t(id.size())};
    body.insert(body.end(), id.begin(), id.end());
    body.push_back(std::uint8_t(alias.size()));
    body.insert(body.end(), alias.begin(), alias.end());
    for (std::uint32_t v : {group, attributes}) {
        for (int shift : {24, 16, 8, 0}) body.push_back(std::uint8_t(v >> shift));
    }
    // Type 1 is a hello.
    return frame(1, body);
}

// Writes every event as one line, e.g. "data bob:hello" or "state bob:2".
class Recorder : public MultiplayerMatchListener {
public:
    // Besides the line, the buffer pointer and the match are kept. Tests check whether an echo is
    // the sender's own buffer and which match delivered it.
    void onDataReceived(MultiplayerMatch* match, const std::shared_ptr<MultiplayerMatch::Data>& data,
                        const std::string& fromPlayerID) override {
        events.push_back("data " + fromPlayerID + ":" + std::string(data->begin(), data->end()));
        buffers.push_back(data.get());
        matches.push_back(match);
        // A test's hook, run after each data or state event has been recorded.
        if (onEvent) onEvent();
    }
    void onPlayerStateChanged(MultiplayerMatch* match, const std::string& playerID, int state) override {
        events.push_back("state " + playerID + ":" + std::to_string(state));
        matches.push_back(match);
        if (onEvent) onEvent();
    }
    // Failures are recorded but go to neither `matches` nor onEvent.
    void matchFailed(MultiplayerMatch* match, const MultiplayerError& error) override {
        events.push_back("failed " + error.message);
    }

    int count(const std::string& event) const { return int(std::count(events.begin(), events.end(), event)); }

    Events events;
    std::vector<const MultiplayerMatch::Data*> buffers;
    std::vector<MultiplayerMatch*> matches;
    std::function<void()> onEvent;
};

// One search's answers; `listener`, when set, is added to the match inside the callback, as the
// game does.
struct Answers {
    int calls = 0;
    std::shared_ptr<MultiplayerMatch> match;
    MultiplayerError error;
    Recorder* listener = nullptr;

    // The callback keeps `this`, so the Answers must outlive the search. Adding the listener
    // inside the answer, before any later update, means no event after the answer is missed.
    MultiplayerService::MatchCallback callback() {
        return [this](const std::shared_ptr<MultiplayerMatch>& m, const MultiplayerError& e) {
            ++calls;
            match = m;
            error = e;
            if (m && listener) m->addListener(listener);
        };
    }
};

MatchRequest request(std::uint32_t group, std::uint32_t attributes = 0) {
    MatchRequest r;
    // Exactly two players: one peer per match.
    r.minPlayers = 2;
    r.maxPlayers = 2;
    r.playerGroup = group;
    r.playerAttributes = attributes;
    return r;
}

std::shared_ptr<LinuxMultiplayerService> service(const std::string& id, const std::string& alias,
                                                 const std::string& rendezvous) {
    // The local player is given as a function the service calls. An empty rendezvous works through
    // the "mp_rendezvous" setting, as TheRendezvousSettingIsReadWhenASearchStarts shows.
    return LinuxMultiplayerService::create([id, alias] { return LocalPlayer{id, alias}; }, rendezvous);
}

// A peer written by hand: a plain socket, read without blocking while the engine is pumped.
class RawPeer {
public:
    ~RawPeer() {
        if (_fd >= 0) ::close(_fd);
    }

    // Connects once something listens on the port, pumping meanwhile.
    bool connectTo(std::uint16_t port) {
        return updateUntil([&] {
            if (_fd >= 0) ::close(_fd);
            _fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            // Each send goes out at once, as the layer's own do, rather than waiting for an ack.
            const int on = 1;
            ::setsockopt(_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(port);
            return ::connect(_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        });
    }
    // As much as the socket takes now.
    void send(const Bytes& data) {
        std::size_t at = 0;
        while (at < data.size()) {
            // MSG_DONTWAIT stops at a full socket buffer instead of blocking the test, and the
            // rest stays unsent. MSG_NOSIGNAL turns a closed connection into an error rather than
            // a SIGPIPE.
            const ssize_t n = ::send(_fd, data.data() + at, data.size() - at, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n <= 0) return;
            at += std::size_t(n);
        }
    }
    // Everything that has arrived; `ended` once the layer closed its side.
    Bytes& received() {
        std::uint8_t chunk[4096];
        // Reads until the socket would block. End of stream or any other error sets `ended`, after
        // which the socket is no longer read and only what has arrived is returned.
        while (!ended) {
            const ssize_t n = ::recv(_fd, chunk, sizeof chunk, MSG_DONTWAIT);
            if (n > 0) {
                _received.insert(_received.end(), chunk, chunk + n);
            } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
                ended = true;
            } else {
                break;
            }
        }
        return _received;
    }
    void closeAbruptly() {
        // A zero-second linger makes close reset the connection instead of ending it normally.
        const linger reset{1, 0};
        ::setsockopt(_fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        ::close(_fd);
        _fd = -1;
    }
    // A half-close: the layer sees end of stream while this side can still read.
    void shutdownWrite() { ::shutdown(_fd, SHUT_WR); }

    bool ended = false;

private:
    int _fd = -1;
    Bytes _received;
};

class LinuxMultiplayer : public ::testing::Test {
protected:
    void SetUp() override {
        update(3);
        port = freePort();
    }
    void TearDown() override {
        proxy = nullptr;  // a test's own, gone with it
        // Listeners go first, so the fixture's recorders hear nothing while matches and services
        // are released, and the 20 updates let closing sockets settle. Tests also call TearDown by
        // hand between cases; it clears what it releases, so running it again is harmless.
        for (auto& m : {matchA, matchB}) {
            if (m) m->removeAllListeners();
        }
        matchA.reset();
        matchB.reset();
        a.reset();
        b.reset();
        update(20);
    }

    // a (alice) searches first and listens; b (bob) connects; both matches handed out.
    void matchPair(std::uint32_t group = 33) {
        a = service("alice", "Alice", rendezvousAt(port));
        b = service("bob", "Bob", rendezvousAt(port));
        answersA.listener = &atA;
        answersB.listener = &atB;
        a->findAutoMatch(request(group), answersA.callback());
        update(3);
        b->findAutoMatch(request(group), answersB.callback());
        // Each side must be answered exactly once, and the listener added in the answer then sees
        // the peer reach state 1.
        ASSERT_TRUE(updateUntil([&] { return answersA.calls == 1 && answersB.calls == 1; }));
        matchA = answersA.match;
        matchB = answersB.match;
        ASSERT_NE(matchA, nullptr);
        ASSERT_NE(matchB, nullptr);
        ASSERT_TRUE(updateUntil([&] { return atA.count("state bob:1") == 1 && atB.count("state alice:1") == 1; }));
    }

    // `a` alone, matched with a hand-written peer "rawpeer" whose hello is answered.
    void matchRawPeer(RawPeer& peer) {
        a = service("alice", "Alice", rendezvousAt(port));
        answersA.listener = &atA;
        a->findAutoMatch(request(33), answersA.callback());
        // The raw peer connects to alice's listening port and sends a hello that matches her
        // search.
        ASSERT_TRUE(peer.connectTo(port));
        peer.send(helloFrame("rawpeer", "Raw", 33));
        ASSERT_TRUE(updateUntil([&] { return answersA.calls == 1; }));
        matchA = answersA.match;
        ASSERT_NE(matchA, nullptr);
        // At least the 4 length bytes of alice's own hello have arrived.
        ASSERT_TRUE(updateUntil([&] { return peer.received().size() >= 4; }));
        ASSERT_TRUE(updateUntil([&] { return atA.count("state rawpeer:1") == 1; }));
    }

    std::uint16_t port = 0;
    std::shared_ptr<LinuxMultiplayerService> a, b;
    Answers answersA, answersB;
    Recorder atA, atB;
    std::shared_ptr<MultiplayerMatch> matchA, matchB;
};

bool portRefuses(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    const bool refused = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0;
    ::close(fd);
    return refused;
}

TEST_F(LinuxMultiplayer, BothSearchAndEachGetsOneMatch) {
    matchPair();
    EXPECT_TRUE(answersA.error.isSuccess());
    EXPECT_TRUE(answersB.error.isSuccess());
    EXPECT_EQ(a->getCurrentMatch(), matchA);
    EXPECT_EQ(b->getCurrentMatch(), matchB);
    // Each side lists its peer first and the local player last.
    EXPECT_EQ(matchA->getPlayerIDs(), (std::vector<std::string>{"bob", "alice"}));
    EXPECT_EQ(matchB->getPlayerIDs(), (std::vector<std::string>{"alice", "bob"}));
    EXPECT_EQ(matchA->getLocalPlayerID(), "alice");
    EXPECT_EQ(matchB->getLocalPlayer().playerAlias, "Bob");
    // No more players are expected once the match is full.
    EXPECT_EQ(matchA->getExpectedPlayerCount(), 0);
    // The listener that matched has closed its port.
    EXPECT_TRUE(portRefuses(port));

    std::vector<MultiplayerMatch::PlayerInfo> infos;
    int lookups = 0;
    // An empty id list asks for every player, in getPlayerIDs order. The answer is posted, not
    // given inside the call.
    matchA->requestPlayersInfo({}, true, [&](const auto& records, const MultiplayerError& error) {
        ++lookups;
        infos = records;
        EXPECT_TRUE(error.isSuccess());
    });
    EXPECT_EQ(lookups, 0);
    update(2);
    ASSERT_EQ(lookups, 1);
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_EQ(infos[0].playerID, "bob");
    EXPECT_EQ(infos[0].playerAlias, "Bob");
    EXPECT_EQ(infos[1].playerAlias, "Alice");
    EXPECT_TRUE(infos[0].avatarPath.empty());
    // Unknown ids are skipped, so only alice is answered.
    matchB->requestPlayersInfo({"nobody", "alice"}, false,
                               [&](const auto& records, const MultiplayerError&) { infos = records; });
    update(2);
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0].playerAlias, "Alice");

    // Finishing acts on the current match: it goes on.
    a->finishAutoMatch();
    matchB->start();
    EXPECT_TRUE(matchA->sendDataToAllPlayers(bytes("still here"), MultiplayerMatch::SendDataMode::RELIABLE));
    ASSERT_TRUE(updateUntil([&] { return atB.count("data alice:still here") == 1; }));
    update(50);
    EXPECT_EQ(answersA.calls, 1);
    EXPECT_EQ(answersB.calls, 1);
    // Finishing and the traffic since gave alice no new event and neither side a second answer.
    EXPECT_EQ(atA.events, (Events{"state bob:1"}));
    int errors = 0;
    // Unlike the other calls, this one answers inside the call, with code 0 and "Not implemented".
    a->addPlayersToMatch(matchA.get(), request(33), [&](const MultiplayerError& error) {
        ++errors;
        EXPECT_EQ(error.code, 0);
        EXPECT_EQ(error.message, "Not implemented");
    });
    EXPECT_EQ(errors, 1);
}

TEST_F(LinuxMultiplayer, MismatchedSearchesNeverMeetAndCancelAnswersOnce) {
    struct Case {
        const char* name;
        std::string idB;
        MatchRequest requestA, requestB;
    };
    const std::vector<Case> cases = {
        {"groups 33 and 65", "bob", request(33), request(65)},
        {"other attributes", "bob", request(33, 1), request(33, 2)},
        {"the same player id", "alice", request(33), request(33)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        port = freePort();
        auto first = service("alice", "Alice", rendezvousAt(port));
        auto second = service(c.idB, "Other", rendezvousAt(port));
        Answers one, two;
        first->findAutoMatch(c.requestA, one.callback());
        update(3);
        second->findAutoMatch(c.requestB, two.callback());
        // Five engine seconds, so the searches make many tries.
        update(500);  // five engine seconds: many tries
        EXPECT_EQ(one.calls + two.calls, 0);
        EXPECT_TRUE(first->isSearching());
        EXPECT_TRUE(second->isSearching());

        first->cancelAutoMatch();
        second->cancelAutoMatch();
        EXPECT_EQ(one.calls + two.calls, 0);  // never inside the call
        update(50);
        // Each cancelled search is answered once, with no match and a success error.
        EXPECT_EQ(one.calls, 1);
        EXPECT_EQ(two.calls, 1);
        EXPECT_EQ(one.match, nullptr);
        EXPECT_EQ(two.match, nullptr);
        EXPECT_TRUE(one.error.isSuccess());
        EXPECT_TRUE(two.error.isSuccess());
        EXPECT_FALSE(first->isSearching());
        // The cancelled listener has closed its port.
        EXPECT_TRUE(portRefuses(port));
    }
}

TEST_F(LinuxMultiplayer, BroadcastsEchoToTheSenderAndReachAHeldPeerAfterItsStart) {
    matchPair();
    matchA->start();
    const auto first = bytes("one");
    EXPECT_TRUE(matchA->sendDataToAllPlayers(first, MultiplayerMatch::SendDataMode::RELIABLE));
    EXPECT_TRUE(matchA->sendDataToAllPlayers(bytes("two"), MultiplayerMatch::SendDataMode::UNRELIABLE));
    EXPECT_TRUE(matchA->sendDataToAllPlayers(bytes("three"), MultiplayerMatch::SendDataMode::RELIABLE));
    EXPECT_EQ(atA.events.size(), 1u);  // never inside the send
    ASSERT_TRUE(updateUntil([&] { return atA.events.size() == 4; }));
    EXPECT_EQ(atA.events, (Events{"state bob:1", "data alice:one", "data alice:two", "data alice:three"}));
    EXPECT_EQ(atA.buffers.front(), first.get());  // the echo is the sender's own buffer

    // b has not started: the data waits, a state change does not.
    matchA->disconnect();
    ASSERT_TRUE(updateUntil([&] { return atB.count("state alice:2") == 1; }));
    update(20);
    // bob heard both state changes but none of the three messages, which he holds until his start.
    EXPECT_EQ(atB.events, (Events{"state alice:1", "state alice:2"}));

    matchB->start();
    EXPECT_EQ(atB.events.size(), 2u);  // posted, not delivered inside start
    update(2);
    // The held messages come in send order, the unreliable one included.
    EXPECT_EQ(atB.events,
              (Events{"state alice:1", "state alice:2", "data alice:one", "data alice:two", "data alice:three"}));
    EXPECT_NE(atB.buffers.front(), first.get());  // a new buffer per received message
    EXPECT_EQ(atB.matches.back(), matchB.get());
    EXPECT_EQ(atA.events.size(), 4u);  // nothing after its own disconnect
}

TEST_F(LinuxMultiplayer, SendDataReachesOnlyThePeerAndIsNotEchoed) {
    matchPair();
    matchA->start();
    matchB->start();
    EXPECT_TRUE(matchA->sendData(bytes("direct"), {"bob"}, MultiplayerMatch::SendDataMode::RELIABLE));
    // Unknown ids, the local player alone and a null buffer are each refused.
    EXPECT_FALSE(matchA->sendData(bytes("nobody"), {"carol"}, MultiplayerMatch::SendDataMode::RELIABLE));
    EXPECT_FALSE(matchA->sendData(bytes("self"), {"alice"}, MultiplayerMatch::SendDataMode::RELIABLE));
    EXPECT_FALSE(matchA->sendData(nullptr, {"bob"}, MultiplayerMatch::SendDataMode::RELIABLE));
    // 65535 bytes, one frame body, is the largest message; 65536 is refused.
    const auto largest = std::make_shared<MultiplayerMatch::Data>(65535, 'x');
    const auto tooLarge = std::make_shared<MultiplayerMatch::Data>(65536, 'x');
    EXPECT_TRUE(matchB->sendData(largest, {"alice"}, MultiplayerMatch::SendDataMode::UNRELIABLE));
    EXPECT_FALSE(matchB->sendDataToAllPlayers(tooLarge, MultiplayerMatch::SendDataMode::RELIABLE));
    ASSERT_TRUE(updateUntil([&] { return atB.events.size() == 2 && atA.events.size() == 2; }));
    // More updates show that nothing else arrives.
    update(20);
    EXPECT_EQ(atB.events, (Events{"state alice:1", "data alice:direct"}));
    ASSERT_EQ(atA.events.size(), 2u);
    EXPECT_EQ(atA.events[1], "data bob:" + std::string(65535, 'x'));
}

TEST_F(LinuxMultiplayer, PeerLeavingIsHeardOnceAndOurDisconnectSilencesEverything) {
    struct Case {
        const char* name;
        std::function<void()> leave;
    };
    // Three ways for bob to leave: a disconnect, dropping every reference to his match (the
    // service's too), and a cancel that drops the service's current match.
    const std::vector<Case> cases = {
        {"disconnect", [this] { matchB->disconnect(); }},
        {"match released without a word",
         [this] {
             matchB->removeAllListeners();
             matchB.reset();
             answersB.match.reset();
             b.reset();  // the service held it as its current match
         }},
        {"current match dropped by a cancel",
         [this] {
             matchB->removeAllListeners();
             matchB.reset();
             answersB.match.reset();
             b->cancelAutoMatch();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from fresh recorders, fresh answers and a fresh port.
        atA = Recorder();
        atB = Recorder();
        answersA = Answers();
        answersB = Answers();
        port = freePort();
        matchPair();
        matchA->start();
        c.leave();
        ASSERT_TRUE(updateUntil([&] { return atA.count("state bob:2") == 1; }));
        update(50);
        EXPECT_EQ(atA.events, (Events{"state bob:1", "state bob:2"}));
        EXPECT_FALSE(matchA->sendDataToAllPlayers(bytes("anyone?"), MultiplayerMatch::SendDataMode::RELIABLE));
        // The player list keeps the peer after it leaves; only sending is refused.
        EXPECT_EQ(matchA->getPlayerIDs().size(), 2u);
        // Clears this case's matches and services before the next case.
        TearDown();
    }
}

TEST_F(LinuxMultiplayer, AfterOurDisconnectNoListenerHearsAnything) {
    matchPair();
    matchB->start();
    for (const char* message : {"1", "2", "3"}) {
        matchB->sendDataToAllPlayers(bytes(message), MultiplayerMatch::SendDataMode::RELIABLE);
    }
    ASSERT_TRUE(updateUntil([&] { return atB.events.size() == 4; }));
    update(10);  // a has them held
    matchA->start();  // posted ...
    matchA->disconnect();  // ... and silenced before they run
    matchA->addListener(&atA);  // even a listener added again hears nothing
    matchB->sendDataToAllPlayers(bytes("4"), MultiplayerMatch::SendDataMode::RELIABLE);
    ASSERT_TRUE(updateUntil([&] { return atB.count("state alice:2") == 1; }));
    update(20);
    // The held messages, the "4" and bob's leaving never reach alice's listener.
    EXPECT_EQ(atA.events, (Events{"state bob:1"}));
    EXPECT_FALSE(matchA->sendDataToAllPlayers(bytes("gone"), MultiplayerMatch::SendDataMode::RELIABLE));
}

TEST_F(LinuxMultiplayer, ALongHoldBacksUpTheSenderAndLosesNothing) {
    matchPair();
    matchA->start();
    // b does not start: it holds up to its limit, then leaves the rest to back up into a's queue.
    const std::size_t size = 60 * 1024;
    int accepted = 0;
    // The loop stops at the first refused send: accepted equals i only while every send so far
    // went through. One update per send lets the data flow toward bob.
    for (int i = 0; i < 1000 && accepted == i; ++i) {
        auto data = std::make_shared<MultiplayerMatch::Data>(size, std::uint8_t(i));
        if (matchA->sendData(data, {"bob"}, MultiplayerMatch::SendDataMode::RELIABLE)) ++accepted;
        update();
    }
    ASSERT_LT(accepted, 1000) << "the sender was never refused";
    // More was accepted than bob may hold, so the rest waited in alice's queue.
    EXPECT_GT(accepted * size, LinuxMultiplayerMatch::kMaxHeldBytes);

    std::vector<int> order;
    atB.onEvent = [&] {
        // Records the first byte of each new message, which is its index mod 256 since the byte
        // cast wraps.
        if (atB.buffers.size() > order.size()) order.push_back(atB.buffers.back()->front());
    };
    matchB->start();
    // Allows up to 20000 updates for the held backlog to drain.
    ASSERT_TRUE(updateUntil([&] { return int(order.size()) == accepted; }, 20000));
    // Checks that nothing was lost and nothing reordered.
    for (int i = 0; i < accepted; ++i) ASSERT_EQ(order[i], i % 256);
}

TEST_F(LinuxMultiplayer, AFloodOfTinyFramesIsTakenInABoundedAmountPerUpdateAndThePeerDropped) {
    RawPeer peer;
    matchRawPeer(peer);
    matchA->start();
    update(2);
    const std::size_t before = atA.events.size();

    // Empty data frames, as fast as the socket takes them.
    Bytes flood;
    // 100000 empty data frames of 5 bytes each.
    for (int i = 0; i < 100000; ++i) {
        const Bytes empty = frame(2, {});
        flood.insert(flood.end(), empty.begin(), empty.end());
    }
    std::size_t most = 0;
    std::size_t seen = before;
    // The drop is reported on standard output, which is captured so the message can be found.
    testing::internal::CaptureStdout();
    const bool dropped = updateUntil(
        [&] {
            // Each update resends the flood as far as the socket takes it.
            peer.send(flood);
            // `most` is the largest growth in events between two checks, that is, the frames taken
            // in by one update.
            most = std::max(most, atA.events.size() - seen);
            seen = atA.events.size();
            return atA.count("state rawpeer:2") == 1;
        },
        300);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(dropped) << "a peer no honest game could be is dropped";
    EXPECT_LE(most, LinuxMultiplayerMatch::kMaxFramesPerUpdate + 1) << "frames taken in by one update";
    EXPECT_GT(seen - before, 0u) << "the frames before the bound were read";
    EXPECT_LE(seen - before, LinuxMultiplayerMatch::kMaxFramesPerSecond + 2);
    EXPECT_NE(out.find("rawpeer dropped"), std::string::npos) << out;
    EXPECT_TRUE(updateUntil([&] {
        peer.received();
        return peer.ended;
    })) << "its connection is closed";
}

TEST_F(LinuxMultiplayer, InTheBackgroundThePeerIsStillReadAndItsDataDelivered) {
    RawPeer peer;
    matchRawPeer(peer);
    matchA->start();
    // Only the background ticks of a minimised game from here on: no scheduler update.
    const auto background = [&](const std::function<bool()>& done) {
        for (int i = 0; i < kPatience; ++i) {
            if (done()) return true;
            dk::BackgroundTicks::run(kStep);
            std::this_thread::yield();
        }
        return done();
    };
    peer.send(frame(2, text("while minimised")));
    EXPECT_TRUE(background([&] { return atA.count("data rawpeer:while minimised") == 1; }));
    EXPECT_TRUE(matchA->sendDataToAllPlayers(bytes("answer"), MultiplayerMatch::SendDataMode::RELIABLE));
    const Bytes expected = frame(2, text("answer"));
    EXPECT_TRUE(background([&] {
        const Bytes& got = peer.received();
        // The answer must show up whole in what the peer has read, after alice's hello.
        return std::search(got.begin(), got.end(), expected.begin(), expected.end()) != got.end();
    })) << "what the game sends goes out too";
}

TEST_F(LinuxMultiplayer, MalformedInputClosesTheConnection) {
    // STAY leaves the socket open after the bytes, END_STREAM half-closes it and RESET closes it
    // with a reset.
    enum class Then { STAY, END_STREAM, RESET };
    struct Case {
        const char* name;
        Bytes bytes;
        Then then;
    };
    // A 70 KiB body, above the 65535-byte frame limit.
    Bytes oversized = frame(2, Bytes(70 * 1024, 'x'));
    const std::vector<Case> cases = {
        {"frame of 70 KiB", oversized, Then::STAY},
        {"truncated length", Bytes{0, 0}, Then::END_STREAM},
        {"truncated body", Bytes{0, 0, 0, 9, 2, 'a'}, Then::END_STREAM},
        {"garbage bytes", text("GET / HTTP/1.1\r\nHost: x\r\n\r\n"), Then::STAY},
        {"unknown frame type", frame(7, text("x")), Then::STAY},
        {"a second hello", helloFrame("mallory", "M", 33), Then::STAY},
        {"bye with a body", frame(3, text("x")), Then::STAY},
        {"socket reset without a bye", {}, Then::RESET},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        atA = Recorder();
        answersA = Answers();
        port = freePort();
        RawPeer peer;
        matchRawPeer(peer);
        matchA->start();
        // "fine" goes first, so each case also checks that data sent before the fault is
        // delivered.
        peer.send(frame(2, text("fine")));
        peer.send(c.bytes);
        if (c.then == Then::END_STREAM) peer.shutdownWrite();
        if (c.then == Then::RESET) {
            update(5);  // "fine" is read before the reset comes
            peer.closeAbruptly();
        }
        ASSERT_TRUE(updateUntil([&] { return atA.count("state rawpeer:2") == 1; }))
            << ::testing::PrintToString(atA.events);
        update(20);
        EXPECT_EQ(atA.events, (Events{"state rawpeer:1", "data rawpeer:fine", "state rawpeer:2"}));
        // After a reset the peer's own socket is closed and can no longer be read.
        if (c.then != Then::RESET) {
            EXPECT_TRUE(updateUntil([&] {
                peer.received();
                return peer.ended;
            }));
        }
        EXPECT_FALSE(matchA->sendDataToAllPlayers(bytes("x"), MultiplayerMatch::SendDataMode::RELIABLE));
        TearDown();
    }
}

TEST_F(LinuxMultiplayer, TheSenderIsAlwaysTheConnectionsPeer) {
    RawPeer peer;
    matchRawPeer(peer);
    // What the layer sent: its hello, by the wire format.
    const Bytes expected = helloFrame("alice", "Alice", 33);
    ASSERT_TRUE(updateUntil([&] { return peer.received().size() >= expected.size(); }));
    EXPECT_EQ(Bytes(peer.received().begin(), peer.received().begin() + expected.size()), expected);

    matchA->start();
    // The bodies name alice and bob, but every event names rawpeer, the connection's peer.
    peer.send(frame(2, text("from:alice")));
    peer.send(frame(2, Bytes{}));
    peer.send(frame(2, text("bob says hi")));
    ASSERT_TRUE(updateUntil([&] { return atA.events.size() == 4; })) << ::testing::PrintToString(atA.events);
    EXPECT_EQ(atA.events,
              (Events{"state rawpeer:1", "data rawpeer:from:alice", "data rawpeer:", "data rawpeer:bob says hi"}));

    // Sent frames and the bye, by the wire format.
    EXPECT_TRUE(matchA->sendData(bytes("hey"), {"rawpeer"}, MultiplayerMatch::SendDataMode::RELIABLE));
    matchA->disconnect();
    ASSERT_TRUE(updateUntil([&] {
        peer.received();
        return peer.ended;
    }));
    // After the hello come the data frame and then the bye, an empty type 3 frame, before the
    // close.
    EXPECT_EQ(Bytes(peer.received().begin() + expected.size(), peer.received().end()),
              frame(2, text("hey")) + frame(3, {}));
}

TEST_F(LinuxMultiplayer, AConnectingPeerThatRefusesIsLeftAndTheListenerGoesOn) {
    a = service("alice", "Alice", rendezvousAt(port));
    answersA.listener = &atA;
    a->findAutoMatch(request(33), answersA.callback());
    struct Case {
        const char* name;
        Bytes bytes;
    };
    const std::vector<Case> cases = {
        {"another group", helloFrame("carol", "C", 65)},
        {"the listener's own id", helloFrame("alice", "A", 33)},
        {"data before any hello", frame(2, text("x"))},
        {"a broken hello", frame(1, text("xx"))},
    };
    // Each refused peer sees its connection closed without receiving a byte, not even alice's
    // hello, and the search goes on listening.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawPeer peer;
        ASSERT_TRUE(peer.connectTo(port));
        peer.send(c.bytes);
        ASSERT_TRUE(updateUntil([&] {
            peer.received();
            return peer.ended;
        }));
        EXPECT_TRUE(peer.received().empty());  // refused without a hello
    }
    // A silent one is dropped after its time, and a good one still matches.
    RawPeer silent, good;
    // A peer that never says hello is closed after a wait, here within kPatience updates.
    ASSERT_TRUE(silent.connectTo(port));
    ASSERT_TRUE(updateUntil([&] {
        silent.received();
        return silent.ended;
    }));
    ASSERT_TRUE(good.connectTo(port));
    good.send(helloFrame("dave", "Dave", 33));
    ASSERT_TRUE(updateUntil([&] { return answersA.calls == 1; }));
    ASSERT_NE(answersA.match, nullptr);
    EXPECT_EQ(answersA.match->getPlayerIDs(), (std::vector<std::string>{"dave", "alice"}));
    matchA = answersA.match;
}

TEST_F(LinuxMultiplayer, ConnectingToAListenerThatRefusesRetriesUntilCancelled) {
    // A hand-written listener that answers every hello by closing.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    const int on = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 8), 0);

    a = service("alice", "Alice", rendezvousAt(port));
    a->findAutoMatch(request(33), answersA.callback());
    int attempts = 0;
    Bytes firstHello;
    for (int i = 0; i < 300; ++i) {
        update();
        // The listener is non-blocking, so accept returns -1 while nobody waits.
        const int fd = ::accept(listener, nullptr, nullptr);
        if (fd < 0) continue;
        ++attempts;
        // Only the first connection's bytes are read and kept; every connection is closed right
        // after.
        if (firstHello.empty()) {
            std::uint8_t chunk[256];
            updateUntil([&] {
                const ssize_t n = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
                if (n > 0) firstHello.assign(chunk, chunk + n);
                return n > 0;
            });
        }
        ::close(fd);
    }
    ::close(listener);
    EXPECT_GE(attempts, 3);  // three engine seconds at one try per quarter second, at least
    // The connecting side speaks first, with its hello in the wire format.
    EXPECT_EQ(firstHello, helloFrame("alice", "Alice", 33));
    // A refused connection never answers the search.
    EXPECT_EQ(answersA.calls, 0);
    a->cancelAutoMatch();
    update(2);
    // The cancel answers once, on a later update, with no match.
    EXPECT_EQ(answersA.calls, 1);
    EXPECT_EQ(answersA.match, nullptr);
}

// Nobody listens at the rendezvous, yet the port cannot be listened on: a socket that does not
// listen holds it (as a connection that met itself holds it in TIME_WAIT). The search hears nobody
// meanwhile and says so once, not at every retry; once the port is free it listens, says so, and a
// peer that connects and says hello is answered.
TEST_F(LinuxMultiplayer, ASearchThatCannotListenSaysSoOnceAndListensOnceThePortIsFree) {
    // Bound but not listening: connects to the port are refused, yet the search cannot listen
    // there either.
    const int holder = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    dk::test::LogLines log;
    // The exact lines the search must log, including the system's error text for a port in use.
    const std::string cannot = "Match search: nobody answers at port " + std::to_string(port) +
        " and it cannot be listened on (Address already in use); trying again";
    const std::string again = "Match search: listening at port " + std::to_string(port) + " again";
    a = service("alice", "Alice", rendezvousAt(port));
    answersA.listener = &atA;
    a->findAutoMatch(request(33), answersA.callback());
    ASSERT_TRUE(updateUntil([&] { return log.count(cannot) > 0; })) << "the search says nothing";
    // Two engine seconds: eight tries at one a quarter second.
    update(200);
    // Said once although the search kept trying.
    EXPECT_EQ(log.count(cannot), 1u);
    EXPECT_EQ(log.count(again), 0u);
    EXPECT_TRUE(portRefuses(port));
    EXPECT_TRUE(a->isSearching());

    ::close(holder);
    RawPeer peer;
    ASSERT_TRUE(peer.connectTo(port)) << "the search never listens again";
    peer.send(helloFrame("dave", "Dave", 33));
    ASSERT_TRUE(updateUntil([&] { return answersA.calls == 1; }));
    ASSERT_NE(answersA.match, nullptr);
    matchA = answersA.match;
    EXPECT_EQ(matchA->getPlayerIDs(), (std::vector<std::string>{"dave", "alice"}));
    // Once listening again the search says so, and the first line is not repeated.
    EXPECT_EQ(log.count(again), 1u);
    EXPECT_EQ(log.count(cannot), 1u);
}

TEST_F(LinuxMultiplayer, SearchesEndWithoutAnAnswerOrWithOneOnce) {
    a = service("alice", "Alice", rendezvousAt(port));
    b = service("bob", "Bob", rendezvousAt(port));
    Answers replaced, destroyed;
    a->findAutoMatch(request(33), replaced.callback());
    update(5);
    a->findAutoMatch(request(33), answersA.callback());  // replaces the first: never answered
    update(5);
    {
        // A service released while it searches never answers, and frees the port.
        auto c = service("carol", "Carol", rendezvousAt(freePort()));
        c->findAutoMatch(request(33), destroyed.callback());
        update(5);
    }
    b->findAutoMatch(request(33), answersB.callback());
    ASSERT_TRUE(updateUntil([&] { return answersA.calls == 1 && answersB.calls == 1; }));
    update(20);
    // Neither the replaced search nor the released service's search was ever answered.
    EXPECT_EQ(replaced.calls, 0);
    EXPECT_EQ(destroyed.calls, 0);
    ASSERT_NE(answersA.match, nullptr);
    matchA = answersA.match;
    matchB = answersB.match;

    // Cancelling with no search running answers nothing and drops the current match.
    a->cancelAutoMatch();
    update(2);
    EXPECT_EQ(answersA.calls, 1);
    EXPECT_EQ(a->getCurrentMatch(), nullptr);
    EXPECT_EQ(matchA->getLocalPlayerID(), "alice");  // the game's own reference still answers
}

TEST_F(LinuxMultiplayer, ACancelBeforeTheAnswerRunsAnswersNoMatch) {
    a = service("alice", "Alice", rendezvousAt(port));
    b = service("bob", "Bob", rendezvousAt(port));
    answersB.listener = &atB;
    a->findAutoMatch(request(33), answersA.callback());
    update(3);
    b->findAutoMatch(request(33), answersB.callback());
    // a, the listener, has matched inside an update; its answer and its hello wait for the next.
    ASSERT_TRUE(updateUntil([&] { return !a->isSearching(); }));
    EXPECT_EQ(answersA.calls, 0);
    // Cancelling now turns the waiting answer into one with no match.
    a->cancelAutoMatch();
    update(2);
    EXPECT_EQ(answersA.calls, 1);
    EXPECT_EQ(answersA.match, nullptr);
    EXPECT_TRUE(answersA.error.isSuccess());
    EXPECT_EQ(a->getCurrentMatch(), nullptr);
    // b never had a's answer: it searches on, now listening itself, and meets a's next search.
    update(100);
    EXPECT_EQ(answersB.calls, 0);
    EXPECT_TRUE(b->isSearching());
    Answers again;
    a->findAutoMatch(request(33), again.callback());
    // The earlier search's answer is not repeated.
    ASSERT_TRUE(updateUntil([&] { return again.calls == 1 && answersB.calls == 1; }));
    ASSERT_NE(again.match, nullptr);
    matchA = again.match;
    matchB = answersB.match;
    EXPECT_EQ(answersA.calls, 1);
}

TEST_F(LinuxMultiplayer, SearchesThatCannotStartFail) {
    struct Case {
        const char* name;
        std::string id;
        std::string rendezvous;
        std::string message;
    };
    // An id with a space cannot travel in a hello, so it counts as no local player. "here:there"
    // is not an address the service can read.
    const std::vector<Case> cases = {
        {"no local player", "", rendezvousAt(port), "No local player"},
        {"an id that cannot travel", "two words", rendezvousAt(port), "No local player"},
        {"an unreadable rendezvous", "alice", "here:there", "Invalid rendezvous address"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = service(c.id, "x", c.rendezvous);
        Answers answers;
        s->findAutoMatch(request(33), answers.callback());
        // Failures are posted like other answers: nothing inside the call, one answer on a later
        // update.
        EXPECT_EQ(answers.calls, 0);
        update(2);
        EXPECT_EQ(answers.calls, 1);
        EXPECT_EQ(answers.match, nullptr);
        EXPECT_EQ(answers.error.code, 0);
        EXPECT_EQ(answers.error.message, c.message);
        EXPECT_FALSE(s->isSearching());
    }
}

TEST_F(LinuxMultiplayer, TheRendezvousSettingIsReadWhenASearchStarts) {
    // The singletons are rebuilt so the setting is written under a fresh temporary writable path.
    dk::UserDefault::destroyInstance();
    dk::FileUtils::destroyInstance();
    dk::FileUtils::getInstance()->setWritablePath(dk::test::makeTempDir("mp-setting") + "/");
    dk::UserDefault::getInstance()->setStringForKey("mp_rendezvous", rendezvousAt(port));
    // With an empty rendezvous both services take the address from the "mp_rendezvous" setting
    // when they search.
    a = service("alice", "Alice", "");
    b = service("bob", "Bob", "");
    a->findAutoMatch(request(33), answersA.callback());
    update(3);
    b->findAutoMatch(request(33), answersB.callback());
    EXPECT_TRUE(updateUntil([&] { return answersA.match && answersB.match; }));
    matchA = answersA.match;
    matchB = answersB.match;
    // Destroyed again, so later tests get new instances instead of these.
    dk::UserDefault::destroyInstance();
    dk::FileUtils::destroyInstance();
}

TEST_F(LinuxMultiplayer, ThroughAProxyThatRecordsAltersAndCuts) {
    using dk::test::FrameProxy;
    using Kind = FrameProxy::Verdict::Kind;
    // The relay listens on a port of its own and forwards to `port`; a port of 0 would mean it
    // could not listen.
    FrameProxy relay(port);
    ASSERT_NE(relay.port(), 0);
    proxy = &relay;
    // Frames are seen whole in either direction. "drop me" is dropped, "secret" is replaced by a
    // data frame "public", and everything else is forwarded.
    relay.setFilter([](FrameProxy::Direction, const Frame& seen) {
        const std::string body(seen.body.begin(), seen.body.end());
        if (body == "drop me") return FrameProxy::Verdict::drop();
        if (body == "secret") return FrameProxy::Verdict::replace(frame(2, text("public")));
        return FrameProxy::Verdict::forward();
    });

    // alice listens at the port, bob meets her through the proxy.
    a = service("alice", "Alice", rendezvousAt(port));
    b = service("bob", "Bob", rendezvousAt(relay.port()));
    answersA.listener = &atA;
    answersB.listener = &atB;
    a->findAutoMatch(request(33), answersA.callback());
    update(3);
    b->findAutoMatch(request(33), answersB.callback());
    ASSERT_TRUE(updateUntil([&] { return answersA.match && answersB.match; }));
    matchA = answersA.match;
    matchB = answersB.match;
    matchA->start();
    matchB->start();

    for (const char* message : {"one", "drop me", "secret", "two"}) {
        matchA->sendDataToAllPlayers(bytes(message), MultiplayerMatch::SendDataMode::RELIABLE);
    }
    // "drop me" never arrives, so there are four events: the state change and three messages.
    ASSERT_TRUE(updateUntil([&] { return atB.events.size() == 4; }));
    // Injected frames claim nothing: they come from the connection's peer.
    relay.inject(FrameProxy::Direction::TO_CONNECTOR, frame(2, text("injected")));
    ASSERT_TRUE(updateUntil([&] { return atB.events.size() == 5; }));
    EXPECT_EQ(
        atB.events,
        (Events{"state alice:1", "data alice:one", "data alice:public", "data alice:two", "data alice:injected"}));

    const auto& records = relay.records();
    // Two hellos and four data frames; the injected frame is not among the records.
    ASSERT_EQ(records.size(), 6u);
    EXPECT_EQ(records[0].direction, FrameProxy::Direction::TO_LISTENER);  // bob's hello first
    EXPECT_EQ(records[0].frame.type, FrameType::HELLO);
    EXPECT_EQ(records[1].direction, FrameProxy::Direction::TO_CONNECTOR);
    EXPECT_EQ(records[1].frame.type, FrameType::HELLO);
    EXPECT_EQ(records[3].verdict, Kind::DROP);
    EXPECT_EQ(records[4].verdict, Kind::REPLACE);
    EXPECT_EQ(std::string(records[5].frame.body.begin(), records[5].frame.body.end()), "two");

    // Closes every relayed connection, and each side hears the other leave with state 2.
    relay.cutAll();
    ASSERT_TRUE(updateUntil([&] { return atA.count("state bob:2") == 1 && atB.count("state alice:2") == 1; }));
    EXPECT_EQ(relay.livePairs(), 0u);
    // Cleared before the relay, a local, goes out of scope.
    proxy = nullptr;
}

}  // namespace
