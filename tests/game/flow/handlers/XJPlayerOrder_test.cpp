// The order of an online match's players, as each of the two devices computes it from the same two
// handshakes: both must put the same player first, since that player's match model is played.
#include "game/flow/handlers/XJPlayerOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Builds one handshake with its own new player model. The defaults are not invited, level 1,
// remote, version 1. r1 and r2 are the two random numbers that the ordering compares.
XJMessageHandshake handshake(const std::string& id, int r1, int r2, bool invited = false, int level = 1,
                             XJPlayerKind kind = XJPlayerKind::remote, int version = 1) {
    XJMessageHandshake h;
    h.random1 = r1;
    h.random2 = r2;
    h.invited = invited;
    h.version = version;
    h.player = std::make_shared<XJPlayerModel>();
    h.player->playerId = id;
    h.player->level = level;
    h.player->kind = kind;
    return h;
}

// One device: its own handshake (kind local) and the peer's, in the order the handler keeps them
// before sorting (its own first).
struct Device {
    // Two flags; the constants below and the case names say which search each combination stands
    // for.
    XJPlayerOrder::Origin origin;
    XJMessageHandshake own;
    XJMessageHandshake peer;

    // The id of the player this device puts first.
    std::string first() {
        // Marks this device's own player as local before sorting, since the comparator is built
        // around the device's own view.
        own.player->kind = XJPlayerKind::local;
        std::vector<XJMessageHandshake*> players{&own, &peer};
        // The comparator is anchored on this device's own handshake, so each device sorts with its
        // own origin and its own record.
        const XJPlayerOrder order(origin, &own);
        std::sort(players.begin(), players.end(), [&order](auto* a, auto* b) { return order(*a, *b); });
        return players.front()->player->playerId;
    }
};

// What the peer's device holds: the same two handshakes, the other way round. Kinds are of each
// device's own view.
Device mirror(const Device& d, XJPlayerOrder::Origin origin) {
    // Swaps own and peer, then gives both a new player model. Otherwise setting one device's own
    // kind to local would also change the other device's copy of that player. Ids and levels are
    // copied; kinds start as remote.
    Device other{origin, d.peer, d.own};
    other.own.player = std::make_shared<XJPlayerModel>();
    other.peer.player = std::make_shared<XJPlayerModel>();
    for (auto [to, from] : {std::pair{&other.own, &d.peer}, std::pair{&other.peer, &d.own}}) {
        to->player->playerId = from->player->playerId;
        to->player->level = from->player->level;
        to->player->kind = XJPlayerKind::remote;
    }
    return other;
}

// The three origins used by the cases.
constexpr XJPlayerOrder::Origin kProgrammatic{true, false};
constexpr XJPlayerOrder::Origin kMatchmakerScreen{false, false};
constexpr XJPlayerOrder::Origin kAcceptedInvitation{true, true};

// Device a holds the case's handshakes and device b their mirror with bOrigin, and both must put
// the listed player first. For example, in the first case r1 is 500 against 400, so both devices
// put A first. In the third case r1 and r2 are equal, so the smaller id "a" comes first.
TEST(XJPlayerOrder, BothDevicesPutTheSamePlayerFirstInEveryPairing) {
    struct Case {
        const char* name;
        Device a;
        XJPlayerOrder::Origin bOrigin;
        std::string first;
    };
    const Case cases[] = {
        {"programmatic: the higher r1",
         {kProgrammatic, handshake("A", 500, 1), handshake("B", 400, 9)},
         kProgrammatic,
         "A"},
        {"programmatic, same r1: the higher r2",
         {kProgrammatic, handshake("A", 500, 1), handshake("B", 500, 9)},
         kProgrammatic,
         "B"},
        {"programmatic, same r1 and r2: the smaller id",
         {kProgrammatic, handshake("b", 500, 9), handshake("a", 500, 9)},
         kProgrammatic,
         "a"},
        {"the higher level before the random numbers",
         {kProgrammatic, handshake("A", 1, 1, false, 3), handshake("B", 99999, 99999, false, 2)},
         kProgrammatic,
         "A"},
        {"the inviter, on its device and on the invited one",
         {kMatchmakerScreen, handshake("inviter", 1, 1, true, 1), handshake("guest", 99999, 99999, true, 0)},
         kAcceptedInvitation,
         "inviter"},
        {"the invited device's own view of the same pair",
         {kAcceptedInvitation, handshake("guest", 99999, 99999, true, 0), handshake("inviter", 1, 1, true, 1)},
         kMatchmakerScreen,
         "inviter"},
        {"both through the matchmaker screen: the random numbers, not each itself",
         {kMatchmakerScreen, handshake("A", 10, 1, true, 1), handshake("B", 20, 1, true, 1)},
         kMatchmakerScreen,
         "B"},
        {"the matchmaker screen against a programmatic search: the random numbers",
         {kMatchmakerScreen, handshake("A", 30, 1, true, 1), handshake("B", 20, 1, false, 1)},
         kProgrammatic,
         "A"},
    };
    for (const Case& c : cases) {
        // Labels any failure with the name of the case.
        SCOPED_TRACE(c.name);
        Device a = c.a;
        Device b = mirror(c.a, c.bOrigin);
        EXPECT_EQ(a.first(), c.first);
        EXPECT_EQ(b.first(), c.first);
    }
}

// The computer sorts after the local player even though its random numbers and its level are both
// higher.
TEST(XJPlayerOrder, TheComputerComesLastWhateverItsNumbers) {
    XJMessageHandshake local = handshake("me", 1, 1, false, 1, XJPlayerKind::local);
    XJMessageHandshake computer = handshake("cpu", 99999, 99999, false, 3, XJPlayerKind::computer);
    const XJPlayerOrder order(kProgrammatic, &local);
    EXPECT_TRUE(order(local, computer));
    EXPECT_FALSE(order(computer, local));
}

// A version 0 handshake is compared by its r2 against the local player's r1. With r2 499 against
// r1 500 the local player comes first. With r2 500, which is not smaller, the older record comes
// first.
TEST(XJPlayerOrder, AnOlderHandshakeIsWeighedByItsR2AgainstTheOtherR1) {
    XJMessageHandshake local = handshake("me", 500, 7, false, 1, XJPlayerKind::local);
    const XJPlayerOrder order(kProgrammatic, &local);
    // An older peer's r1 does not count: its r2 does.
    XJMessageHandshake below = handshake("old", 99999, 499, false, 1, XJPlayerKind::remote, 0);
    XJMessageHandshake equal = handshake("old", 1, 500, false, 1, XJPlayerKind::remote, 0);
    EXPECT_TRUE(order(local, below)) << "its r2 499 is smaller than our r1 500";
    EXPECT_FALSE(order(below, local));
    EXPECT_FALSE(order(local, equal)) << "its r2 500 is not smaller";
    EXPECT_TRUE(order(equal, local));
}

TEST(XJPlayerOrder, IsAStrictWeakOrderOverAnyHandshakes) {
    // Records a peer could send: every combination of version, invitation, level and numbers.
    std::vector<XJMessageHandshake> records;
    // Builds 3 versions × 2 invitation flags × 2 levels × 2 r1 × 3 r2 = 72 records. Every 7th
    // record is a computer (n = 0, 7, …, 70, so 11 computers), and ids cycle through p0 to p4, so
    // ids repeat. Two identical records are then added, for 74 in all.
    int n = 0;
    for (int version : {-1, 0, 1}) {
        for (bool invited : {false, true}) {
            for (int level : {0, 1}) {
                for (int r1 : {1, 2}) {
                    for (int r2 : {1, 2, 3}) {
                        const auto kind = n % 7 == 0 ? XJPlayerKind::computer : XJPlayerKind::remote;
                        records.push_back(
                            handshake("p" + std::to_string(n % 5), r1, r2, invited, level, kind, version));
                        ++n;
                    }
                }
            }
        }
    }
    records.push_back(handshake("p", 1, 1, false, 1, XJPlayerKind::remote, 1));
    records.push_back(handshake("p", 1, 1, false, 1, XJPlayerKind::remote, 1));
    for (auto origin : {kProgrammatic, kMatchmakerScreen, kAcceptedInvitation}) {
        // records[3] becomes the device's own handshake: version -1, not invited, level 0, r1 2,
        // r2 1, id "p3", kind remote.
        const XJPlayerOrder order(origin, &records[3]);
        const auto before = [&](std::size_t i, std::size_t j) { return order(records[i], records[j]); };
        // Two records are equivalent when neither sorts before the other. std::sort needs that
        // equivalence to be transitive, which the innermost loop checks.
        const auto same = [&](std::size_t i, std::size_t j) { return !before(i, j) && !before(j, i); };
        const std::size_t size = records.size();
        // Checks irreflexivity, asymmetry and both kinds of transitivity over all 74³ = 405,224
        // triples, once per origin. ASSERT stops the test at the first pair that breaks a rule.
        for (std::size_t i = 0; i < size; ++i) {
            ASSERT_FALSE(before(i, i)) << i;
            for (std::size_t j = 0; j < size; ++j) {
                if (before(i, j)) {
                    ASSERT_FALSE(before(j, i)) << i << " " << j;
                }
                for (std::size_t k = 0; k < size; ++k) {
                    if (before(i, j) && before(j, k)) {
                        ASSERT_TRUE(before(i, k)) << i << " " << j << " " << k;
                    }
                    if (same(i, j) && same(j, k)) {
                        ASSERT_TRUE(same(i, k)) << i << " " << j << " " << k;
                    }
                }
            }
        }
    }
}

}  // namespace
