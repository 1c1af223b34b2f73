// The peer log limiter at times the test chooses: what a peer repeats is written once and counted,
// the count once its second is over; other lines and other peers are heard on their own.
#include "varko/multiplayer/PeerLogLimiter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/LogLines.h"

namespace varko::multiplayer {
namespace {

using Lines = std::vector<std::string>;

class PeerLogLimiterTest : public ::testing::Test {
protected:
    // About 17 KiB: kept off the stack.
    std::unique_ptr<PeerLogLimiter> limiter = std::make_unique<PeerLogLimiter>();
    dk::test::LogLines log;
};

TEST_F(PeerLogLimiterTest, ARepeatedLineIsWrittenOnceThenItsCountOnceItsSecondIsOver) {
    // Times run from 0.000 to 0.899, all inside the second opened by the first call at 0.0. The
    // first call is written and the other 899 are only counted.
    for (int i = 0; i < 900; ++i) limiter->log(i / 1000.0, "peer", "Parse error");
    // 0.999 is still short of 0.0 + 1, so the second stays open and no count is written yet.
    limiter->tick(0.999);
    EXPECT_EQ(log.lines(), Lines{"Parse error"});

    // At exactly 1.0 the second that began at 0.0 is over, and its count of 899 is written.
    limiter->tick(1.0);
    EXPECT_EQ(log.lines(), (Lines{"Parse error", "Parse error (repeated 899 times)"}));
    // The second after it heard no repeat, so this later tick writes nothing more.
    limiter->tick(9.0);
    EXPECT_EQ(log.lines().size(), 2u) << "one count for one second";

    // After its count the line is new again.
    limiter->log(9.5, "peer", "Parse error");
    // 9.6 falls inside the second opened at 9.5, so this call is counted rather than written, and
    // the size stays at 3.
    limiter->log(9.6, "peer", "Parse error");
    EXPECT_EQ(log.lines().back(), "Parse error");
    EXPECT_EQ(log.lines().size(), 3u);
}

// 900 a second for three seconds: the text once, then only its count, once a second.
TEST_F(PeerLogLimiterTest, ALineThatKeepsRepeatingIsWrittenOnceAndThenOnlyCounted) {
    // Calls come 900 a second at times i/900, the last at 2699/900, just under 3.0. The call at
    // 1.0 closes the first second and writes its 899. Unlike the first test the line is still
    // repeating, so that call is counted in a new second instead of being written again. The same
    // happens at 2.0, and tick(3.0) writes the last 900.
    for (int i = 0; i < 2700; ++i) limiter->log(i / 900.0, "peer", "Parse error");
    limiter->tick(3.0);
    limiter->tick(9.0);
    EXPECT_EQ(log.lines(),
              (Lines{"Parse error", "Parse error (repeated 899 times)", "Parse error (repeated 900 times)",
                     "Parse error (repeated 900 times)"}));
}

TEST_F(PeerLogLimiterTest, ALineSaidOnceHasNoCountAndIsNewAgainAfterItsSecond) {
    // The limiter formats printf-style before comparing, so the filled-in text is what is written
    // and matched.
    limiter->log(0.0, "peer", "Handshake from a peer dropped: %s", "malformed");
    // A line said once has nothing to count, so closing its second writes nothing and forgets it.
    // The call at 5.0 is therefore written anew.
    limiter->tick(5.0);
    limiter->log(5.0, "peer", "Handshake from a peer dropped: %s", "malformed");
    EXPECT_EQ(log.lines(),
              (Lines{"Handshake from a peer dropped: malformed", "Handshake from a peer dropped: malformed"}));
}

TEST_F(PeerLogLimiterTest, ANewLineFirstWritesTheCountsWhoseSecondIsOver) {
    limiter->log(0.0, "peer", "Parse error");
    limiter->log(0.5, "peer", "Parse error");
    // This call at 1.5 finds the second opened at 0.0 over, so it writes that count before its own
    // new line.
    limiter->log(1.5, "peer", "Message of %d bytes dropped", 20000);
    // Even a count of 1 is written as "repeated 1 times".
    EXPECT_EQ(log.lines(), (Lines{"Parse error", "Parse error (repeated 1 times)", "Message of 20000 bytes dropped"}));
}

TEST_F(PeerLogLimiterTest, DifferentLinesAreEachWrittenAndCountedApart) {
    // The last line holds '%' and "%s" as plain text. It reaches the limiter as the argument to
    // "%s", so it is written as it stands and not formatted again.
    const char* said[] = {"Parse error", "Message of 16400 bytes dropped", "Message of 20000 bytes dropped",
                          "100% of \"%s\" is a line too"};
    for (int round = 0; round < 3; ++round) {
        // Rounds at 0.0, 0.1 and 0.2 all fall within one second. Each line is written in round 0
        // and counted twice after that.
        for (const char* line : said) limiter->log(0.1 * round, "peer", "%s", line);
    }
    EXPECT_EQ(log.lines(), Lines(std::begin(said), std::end(said)));
    // The tick writes the four counts after the four texts, in the order the lines were first
    // written: 8 lines in all.
    limiter->tick(2.0);
    const Lines lines = log.lines();
    ASSERT_EQ(lines.size(), 8u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(lines[4 + i], std::string(said[i]) + " (repeated 2 times)");
}

// Lines are kept per peer, so the same text from two peers is written twice and counted apart.
// Here "ana" repeats 3 times and "bo" once, and their counts come in the order the peers were
// first heard.
TEST_F(PeerLogLimiterTest, TwoPeersAreHeardApart) {
    limiter->log(0.0, "ana", "Parse error");
    limiter->log(0.0, "bo", "Parse error");
    for (int i = 0; i < 3; ++i) limiter->log(0.2, "ana", "Parse error");
    limiter->log(0.2, "bo", "Parse error");
    EXPECT_EQ(log.lines(), (Lines{"Parse error", "Parse error"}));
    limiter->tick(1.0);
    EXPECT_EQ(
        log.lines(),
        (Lines{"Parse error", "Parse error", "Parse error (repeated 3 times)", "Parse error (repeated 1 times)"}));
}

TEST_F(PeerLogLimiterTest, APeerThatVariesItsLinesIsHeldToItsRoomAndTheRestCounted) {
    const std::size_t room = PeerLogLimiter::kLinesPerPeer;
    for (int size = 0; size < 1000; ++size) {
        // These are 1000 different lines from one peer at times 0.000 to 0.999. Only the first
        // `room` of them are written.
        limiter->log(size / 1000.0, "flooder", "Message of %d bytes dropped", 16400 + size);
    }
    limiter->log(0.5, "honest", "Parse error");
    Lines lines = log.lines();
    ASSERT_EQ(lines.size(), room + 1);
    // The last written line carries size 16400 + room - 1, so the lines kept are the earliest
    // ones.
    EXPECT_EQ(lines[room - 1], "Message of " + std::to_string(16400 + room - 1) + " bytes dropped");
    EXPECT_EQ(lines[room], "Parse error") << "another peer keeps its own room";

    // The second of the lines left out began with the first of them.
    limiter->tick(1.0);
    // The second of the left-out lines opened at room/1000, so at 1.0 it is not over yet and
    // nothing is written.
    EXPECT_EQ(log.lines().size(), room + 1);
    limiter->tick(1.5);
    lines = log.lines();
    // At 1.5 that second is over. One summary line counts the 1000 - room lines left out, so the
    // expected 992 holds while kLinesPerPeer is 8.
    ASSERT_EQ(lines.size(), room + 2);
    EXPECT_EQ(lines.back(), "992 more lines from peer \"flooder\" not shown");
    limiter->log(1.5, "flooder", "Parse error");
    EXPECT_EQ(log.lines().back(), "Parse error") << "room again once the second is over";
}

TEST_F(PeerLogLimiterTest, APeerBeyondTheTableTakesThePlaceOfTheOneHeardLeastRecently) {
    const std::size_t peers = PeerLogLimiter::kPeers;
    for (std::size_t i = 0; i < peers; ++i) {
        const std::string peer = "p" + std::to_string(i);
        // Each peer's second call is counted, so the table fills with `peers` written lines and a
        // count of 1 waiting for each peer.
        limiter->log(0.01 * i, peer, "Parse error from %s", peer.c_str());
        limiter->log(0.01 * i, peer, "Parse error from %s", peer.c_str());
    }
    limiter->log(0.2, "p0", "Parse error from p0");  // p1 is now the least recent
    // At 0.2 the second p0 opened at 0.0 is still open, so p0's call above was counted and wrote
    // nothing.
    ASSERT_EQ(log.lines().size(), peers);

    // The table is full, so p1 is dropped: its waiting count is written first, then the newcomer's
    // line.
    limiter->log(0.3, "newcomer", "Parse error");
    Lines lines = log.lines();
    ASSERT_EQ(lines.size(), peers + 2);
    EXPECT_EQ(lines[peers], "Parse error from p1 (repeated 1 times)") << "its count written as it is forgotten";
    EXPECT_EQ(lines[peers + 1], "Parse error");
    limiter->log(0.4, "p1", "Parse error from p1");
    EXPECT_EQ(log.lines().back(), "Parse error from p1") << "forgotten: new again";
}

TEST_F(PeerLogLimiterTest, ALongLineIsWrittenWholeAndKnownByItsFirstBytes) {
    // head is kLineBytes - 1 bytes long. The two lines agree in all the bytes the limiter keys on
    // and differ only after them.
    const std::string head(PeerLogLimiter::kLineBytes - 1, 'x');
    limiter->log(0.0, "peer", "%s tail one", head.c_str());
    // This line is taken as a repeat of the first although its tail differs.
    limiter->log(0.0, "peer", "%s tail two", head.c_str());
    limiter->tick(1.0);
    const Lines lines = log.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], head + " tail one");
    // The first line is written whole, but the count line carries only the head and neither tail.
    EXPECT_EQ(lines[1], head + " (repeated 1 times)");
}

TEST_F(PeerLogLimiterTest, AClockThatGoesBackClosesEverySecond) {
    limiter->log(5.0, "peer", "Parse error");
    limiter->log(5.0, "peer", "Parse error");
    // A tick earlier than the open second's start, here 1.0 after 5.0, ends that second and writes
    // its count.
    limiter->tick(1.0);
    EXPECT_EQ(log.lines(), (Lines{"Parse error", "Parse error (repeated 1 times)"}));
}

TEST_F(PeerLogLimiterTest, ClearForgetsEverythingAndWritesNothing) {
    limiter->log(0.0, "peer", "Parse error");
    limiter->log(0.0, "peer", "Parse error");
    // clear drops the waiting count, so the tick writes nothing. It also forgets the line, so the
    // line is written again even at the earlier time 0.0.
    limiter->clear();
    limiter->tick(2.0);
    limiter->log(0.0, "peer", "Parse error");
    EXPECT_EQ(log.lines(), (Lines{"Parse error", "Parse error"}));
}

}  // namespace
}  // namespace varko::multiplayer
