/*
 * Checks the static BackgroundTicks registry, where callbacks are keyed by pointer. Each run()
 * calls every callback once, in the order it was added, with the given delta. Adding an existing
 * key again replaces its callback in place. Adds and removes made during a run take effect only
 * from the next run.
 */
#include "engine/core/BackgroundTicks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dk {
namespace {

TEST(BackgroundTicks, EachCallbackOnceInOrderOneByKeyAndChangesCountFromTheNextRun) {
    int network = 0, queue = 0, late = 0;
    std::vector<std::string> calls;
    std::vector<float> dts;
    BackgroundTicks::add(&network, [&](float dt) {
        calls.push_back("network");
        dts.push_back(dt);
    });
    BackgroundTicks::add(&queue, [&](float) {
        calls.push_back("queue");
        // Added and removed from inside a run: seen at the next one.
        BackgroundTicks::add(&late, [&](float) { calls.push_back("late"); });
        BackgroundTicks::remove(&network);
    });
    BackgroundTicks::run(0.25f);
    EXPECT_EQ(calls, (std::vector<std::string>{"network", "queue"}));
    EXPECT_EQ(dts, std::vector<float>{0.25f});

    calls.clear();
    // The same key replaces its callback.
    BackgroundTicks::add(&queue, [&](float) { calls.push_back("queue again"); });
    BackgroundTicks::run(0.1f);
    // The replaced queue callback keeps its first slot, so it runs before late, and network no
    // longer runs.
    EXPECT_EQ(calls, (std::vector<std::string>{"queue again", "late"}));

    BackgroundTicks::remove(&queue);
    BackgroundTicks::remove(&late);
    calls.clear();
    BackgroundTicks::run(0.1f);
    EXPECT_TRUE(calls.empty());
}

}  // namespace
}  // namespace dk
