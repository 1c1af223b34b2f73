// An online peer's counters: its reports, with this side's replays on top only of the throws a report
// does not count yet, and nothing on top of its final.
#include "game/match/control/XJRemoteScore.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> shown(const XJRemoteScore::Counters& c) { return {c.score, c.inShots, c.totalShots}; }

// Replays a throw here as the controller does: its shot, then maybe its basket, each only on top.
void replay(XJRemoteScore& remote, int index, int basketPoints) {
    if (!remote.addsOnTop(index)) return;
    remote.addedShot(index);
    if (basketPoints > 0) remote.addedBasket(index, basketPoints);
}

TEST(RemoteScore, AReportSpeaksForTheThrowsItCountsAndOnlyTheLaterOnesGoOnTop) {
    XJRemoteScore remote;
    // Throws 0 and 1 replayed here, 1 a basket, before any report.
    replay(remote, 0, 0);
    replay(remote, 1, 50);
    EXPECT_EQ(shown(remote.shown()), (std::vector<int>{50, 1, 2}));

    // A report that counts throw 0 and not 1: 1 stays on top of it.
    EXPECT_EQ(shown(remote.take({0, 0, 1}, 1, false)), (std::vector<int>{50, 1, 2}));
    // One that counts both: the basket of 1 is the report's to say, and it has not seen it yet.
    EXPECT_EQ(shown(remote.take({0, 0, 2}, 2, false)), (std::vector<int>{0, 0, 2}));
    // Throw 1's ball drops through the ring here only now: it adds nothing.
    EXPECT_FALSE(remote.addsOnTop(1));
    replay(remote, 1, 50);
    EXPECT_EQ(shown(remote.shown()), (std::vector<int>{0, 0, 2}));
    // A later throw goes on top, one basket at most however often its ball drops through.
    replay(remote, 2, 75);
    remote.addedBasket(2, 75);
    EXPECT_EQ(shown(remote.shown()), (std::vector<int>{75, 1, 3}));
    // A report counting fewer throws than the last one does not give back what that one counted.
    EXPECT_EQ(shown(remote.take({50, 1, 2}, 1, false)), (std::vector<int>{125, 2, 3}));
}

TEST(RemoteScore, TheFinalIsTheResultWhateverIsReplayedAfterIt) {
    struct Case {
        const char* name;
        bool finalTaken;  // else it was refused: the last report taken stands
        std::vector<int> result;
    };
    const Case cases[] = {{"taken", true, {400, 3, 4}}, {"refused", false, {100, 1, 2}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XJRemoteScore remote;
        remote.take({100, 1, 2}, 2, false);
        replay(remote, 2, 50);
        replay(remote, 3, 0);
        const auto result = c.finalTaken ? remote.take({400, 3, 4}, 4, true) : remote.finish();
        EXPECT_EQ(shown(result), c.result);
        EXPECT_TRUE(remote.isFinished());
        // Its last balls, and one more throw whatever it claims, land here after it.
        for (int index = 2; index < 8; ++index) replay(remote, index, 225);
        EXPECT_EQ(shown(remote.shown()), c.result);
    }
}

}  // namespace
