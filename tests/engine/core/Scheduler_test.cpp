/*
 * Exercises Scheduler through its public calls only. Keyed, member-function and per-frame
 * callbacks are scheduled against plain int or Ref targets and driven by explicit update(dt)
 * calls, and each callback appends to a local vector that is compared afterwards. Several tests
 * rely on a timer's first update only starting its clock, so firing begins on the second update,
 * while per-frame callbacks run from the first. Within one update the tests expect per-frame
 * callbacks first, then timers, then functions posted with runOnEngineThread. Many cases
 * unschedule or reschedule from inside a running callback to check that iteration neither skips
 * nor revisits entries.
 */
#include "engine/core/Scheduler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace dk {
namespace {

// One recorded timer call. Equality compares dt exactly, which holds because every expected dt in
// the tables is an interval, a delay or a delta such as 0.5 or 0.125 that float stores without
// rounding.
struct Fire {
    int update;  // 1-based number of the update during which the timer fired
    float dt;
    // Tells which callback fired: the case's own timer keeps the default, while the mid-run
    // replacement and the fresh reschedule after the loop set their own tags.
    std::string tag = "timer";
    bool operator==(const Fire& o) const { return update == o.update && dt == o.dt && tag == o.tag; }
};

// Lets gtest print Fire values when an EXPECT_EQ on vectors of them fails.
std::ostream& operator<<(std::ostream& os, const Fire& f) {
    return os << "{update " << f.update << ", dt " << f.dt << ", " << f.tag << "}";
}

// Drives one keyed timer through a list of synthetic updates.
struct TimerCase {
    const char* name;
    float interval;
    std::uint32_t repeat;
    float delay;
    std::vector<float> updates;
    std::vector<Fire> expected;
    // True when the last update should have exhausted and dropped the timer, which decides what
    // the fresh reschedule after the loop must observe.
    bool removedAtEnd;
    // Runs before the given update (1-based), for cases that change the timer midway.
    int actBefore = 0;
    // Gets the update counter by pointer so a callback it installs can read the update number
    // current when it later fires; with the default actBefore of 0 it never runs, since the
    // counter starts at 1.
    std::function<void(Scheduler&, void* target, std::vector<Fire>* fires, const int* update)> act = {};
};

TEST(SchedulerTimers, FiringTable) {
    // Reschedules under the existing key with a new callback, interval 2, delay 5 and paused set;
    // the last table row expects fires with the default tag at dt 2 and no 5 s wait, so only the
    // interval may take effect.
    const auto rescheduleWithInterval2 = [](Scheduler& s, void* target, std::vector<Fire>* fires, const int* update) {
        // Everything but the interval of the existing timer must be ignored.
        s.schedule(
            [fires, update](float dt) {
                fires->push_back({*update, dt, "replacement"});
            },
            target, 2.0f, 0, 5.0f, true, "key");
    };
    // Case one: update 1 only starts the clock, and updates 2 and 3 add 0.5 each, reaching 1.0 and
    // firing with dt equal to the interval; this repeats on updates 5 and 7. Case two: a 3.5 s
    // step yields three fires of dt 1 in one update and keeps 0.5, which the next 0.5 completes.
    // Case three: after the start, 1.5 + 0.25 = 1.75 is short of the 2 s delay, and the next 0.5
    // reaches 2.25, firing once at update 4 with dt 2.
    const TimerCase cases[] = {
        {"interval 1, forever, updates of 0.5 s: 3rd update, then every 2nd",
         1.0f,
         Scheduler::REPEAT_FOREVER,
         0.0f,
         {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f},
         {{3, 1.0f}, {5, 1.0f}, {7, 1.0f}},
         false},
        {"one 3.5 s update after the start: 3 fires of dt 1, 0.5 kept",
         1.0f,
         Scheduler::REPEAT_FOREVER,
         0.0f,
         {0.0f, 3.5f, 0.5f},
         {{2, 1.0f}, {2, 1.0f}, {2, 1.0f}, {3, 1.0f}},
         false},
        {"interval 0, repeat 0, delay 2: one fire of dt 2, then removed",
         0.0f,
         0,
         2.0f,
         {0.7f, 1.5f, 0.25f, 0.5f, 3.0f},
         {{4, 2.0f}},
         true},
        {"interval 0, forever: every update after the first, with its delta",
         0.0f,
         Scheduler::REPEAT_FOREVER,
         0.0f,
         {0.25f, 0.5f, 0.125f, 2.0f},
         {{2, 0.5f}, {3, 0.125f}, {4, 2.0f}},
         false},
        {"repeat 2: fires three times in all, then removed",
         1.0f,
         2,
         0.0f,
         {0.0f, 1.0f, 1.0f, 1.0f, 1.0f},
         {{2, 1.0f}, {3, 1.0f}, {4, 1.0f}},
         true},
        {"delay then interval: first fire gets the delay",
         1.0f,
         1,
         1.5f,
         {0.0f, 1.0f, 1.0f, 1.0f},
         {{3, 1.5f}, {4, 1.0f}},
         true},
        {"same key again: only the interval changes, elapsed kept",
         1.0f,
         Scheduler::REPEAT_FOREVER,
         0.0f,
         {0.0f, 0.5f, 0.5f, 1.0f, 2.0f},
         {{4, 2.0f}, {5, 2.0f}},
         false,
         3,
         rescheduleWithInterval2},
    };

    for (const TimerCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scheduler per row, so no timer carries over between cases.
        Scheduler scheduler;
        int target = 0;
        int update = 0;
        std::vector<Fire> fires;
        scheduler.schedule(
            [&fires, &update](float dt) {
                fires.push_back({update, dt});
            },
            &target, c.interval, c.repeat, c.delay, false, "key");
        for (float dt : c.updates) {
            // Incremented before the update so callbacks record the 1-based number of the update
            // that fires them.
            ++update;
            // In the last row this runs before update 3, when elapsed is 0.5. Update 3 adds 1.0,
            // giving 1.5, which is under the new interval of 2. Update 4 reaches 3.5, fires once
            // and keeps 1.5. Update 5 reaches 3.5 again and fires again.
            if (c.act && update == c.actBefore) {
                c.act(scheduler, &target, &fires, &update);
            }
            scheduler.update(dt);
        }
        EXPECT_EQ(fires, c.expected);

        // A removed timer is gone: scheduling the key again creates a fresh one that starts its clock.
        fires.clear();
        // Same key and target as before. If the old timer was exhausted it is gone and this
        // creates a new one; otherwise the existing timer takes only the new interval.
        scheduler.schedule(
            [&fires, &update](float dt) {
                fires.push_back({update, dt, "fresh"});
            },
            &target, 1.0f, Scheduler::REPEAT_FOREVER, 0.0f, false, "key");
        // Update 100 only starts a fresh timer's clock, so exactly one fresh fire is expected, at
        // update 101 with dt 1.
        update = 100;
        scheduler.update(1.0f);
        update = 101;
        scheduler.update(1.0f);
        if (c.removedAtEnd) {
            EXPECT_EQ(fires, (std::vector<Fire>{{101, 1.0f, "fresh"}}));
        } else {
            // The old timer is still there: the new schedule only set its interval to 1.
            EXPECT_FALSE(fires.empty());
            for (const Fire& f : fires) {
                EXPECT_NE(f.tag, "fresh");
            }
        }
    }
}

// The callback captures a shared_ptr. use_count 2 shows the scheduler holds the callable, and the
// drop back to 1 after the single fire shows the exhausted timer's callback is destroyed, not
// merely disabled.
TEST(SchedulerTimers, RemovedTimerReleasesItsCallback) {
    Scheduler scheduler;
    int target = 0;
    auto token = std::make_shared<int>(0);
    scheduler.schedule([token](float) {}, &target, 0.0f, 0, 0.0f, false, "once");
    EXPECT_EQ(token.use_count(), 2);
    scheduler.update(0.1f);  // starts the clock
    scheduler.update(0.1f);  // fires once, exhausted
    EXPECT_EQ(token.use_count(), 1);
}

// Update 1 starts both clocks. Update 2 runs self, which removes its own timer mid-call yet must
// return normally, and next must still run in that same update. Update 3 runs only next.
TEST(SchedulerTimers, KeyedTimerUnschedulingItselfStaysAliveAndTheNextTimerStillRuns) {
    Scheduler scheduler;
    int target = 0;
    std::vector<std::string> calls;
    auto token = std::make_shared<int>(0);
    scheduler.schedule(
        [&, token](float) {
            calls.push_back("self");
            scheduler.unschedule("self", &target);
            // The callback object is still alive: its capture is still counted.
            calls.push_back("alive " + std::to_string(token.use_count()));
        },
        &target, 0.0f, false, "self");
    scheduler.schedule([&](float) { calls.push_back("next"); }, &target, 0.0f, false, "next");
    scheduler.update(0.1f);
    scheduler.update(0.1f);
    scheduler.update(0.1f);
    EXPECT_EQ(calls, (std::vector<std::string>{"self", "alive 2", "next", "next"}));
}

// With 1 s updates, update 2 fires and restarts, 3 starts the new clock, 4 fires and restarts, 5
// starts, 6 fires the third time without restarting, and 7 and 8 do nothing. The timer created
// inside the callback must survive the cleanup of the exhausted one it replaced.
TEST(SchedulerTimers, OneShotRestartingItselfUnderItsOwnKeyKeepsTheNewTimer) {
    Scheduler scheduler;
    int target = 0;
    std::vector<std::string> calls;
    // Declared before it is assigned so the lambda can reach itself through the captured reference
    // when it reschedules.
    std::function<void(float)> restart;
    restart = [&](float) {
        calls.push_back("fired");
        if (calls.size() < 3) {
            scheduler.unschedule("once", &target);
            scheduler.schedule(restart, &target, 0.0f, 0, 1.0f, false, "once");
        }
    };
    scheduler.schedule(restart, &target, 0.0f, 0, 1.0f, false, "once");
    for (int i = 0; i < 8; ++i) {
        scheduler.update(1.0f);
    }
    // Each restart starts its clock on the next update and fires one second later.
    EXPECT_EQ(calls.size(), 3u);
}

// On update 2, a runs, then b removes a, which was already visited, and c must still run rather
// than be skipped by the shift. On update 3 only b and c remain.
TEST(SchedulerTimers, CallbackUnschedulingAnEarlierTimerDoesNotSkipTheNext) {
    Scheduler scheduler;
    int target = 0;
    std::vector<std::string> calls;
    scheduler.schedule([&](float) { calls.push_back("a"); }, &target, 0.0f, false, "a");
    scheduler.schedule(
        [&](float) {
            calls.push_back("b");
            scheduler.unschedule("a", &target);
        },
        &target, 0.0f, false, "b");
    scheduler.schedule([&](float) { calls.push_back("c"); }, &target, 0.0f, false, "c");
    scheduler.update(0.1f);
    scheduler.update(0.1f);
    scheduler.update(0.1f);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "c", "b", "c"}));
}

// a1 removes every timer of target a, including itself and the not-yet-visited a2, while b's timer
// on another target keeps running.
TEST(SchedulerTimers, UnscheduleAllForTargetFromItsOwnCallback) {
    Scheduler scheduler;
    int a = 0, b = 0;
    std::vector<std::string> calls;
    scheduler.schedule(
        [&](float) {
            calls.push_back("a1");
            scheduler.unscheduleAllForTarget(&a);
        },
        &a, 0.0f, false, "1");
    scheduler.schedule([&](float) { calls.push_back("a2"); }, &a, 0.0f, false, "2");
    scheduler.schedule([&](float) { calls.push_back("b"); }, &b, 0.0f, false, "1");
    scheduler.update(0.1f);
    scheduler.update(0.1f);
    scheduler.update(0.1f);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b", "b"}));
    // The emptied entry is gone: a new timer for the target is scheduled unpaused and runs.
    scheduler.schedule([&](float) { calls.push_back("again"); }, &a, 0.0f, false, "3");
    scheduler.update(0.1f);
    scheduler.update(0.1f);
    EXPECT_EQ(calls.back(), "again");
}

// The targets are scheduled in the order 2, 0, 3, 1, which differs from their ascending addresses
// in the array, so the result shows run order follows first scheduling, not pointer value.
TEST(SchedulerTimers, TargetsRunInTheOrderTheyFirstScheduled) {
    Scheduler scheduler;
    int targets[4] = {};
    std::vector<int> order;
    for (int i : {2, 0, 3, 1}) {
        scheduler.schedule([&order, i](float) { order.push_back(i); }, &targets[i], 0.0f, false, "k");
    }
    // The zero-length first update only starts the clocks; the second fires all four.
    scheduler.update(0.0f);
    scheduler.update(0.1f);
    EXPECT_EQ(order, (std::vector<int>{2, 0, 3, 1}));
}

// A Ref subclass whose two members record positive (tick) and negated (tock) deltas, so one vector
// shows which of them ran.
struct Ticker : Ref {
    std::vector<float> ticks;
    void tick(float dt) { ticks.push_back(dt); }
    void tock(float dt) { ticks.push_back(-dt); }
};

TEST(SchedulerTimers, MemberFunctionTimersAreTheirOwnKind) {
    Scheduler scheduler;
    Ticker ticker;
    int keyed = 0;
    // Cast to ScheduleSelector, the pointer-to-member type that the selector overloads take.
    auto tick = static_cast<ScheduleSelector>(&Ticker::tick);
    auto tock = static_cast<ScheduleSelector>(&Ticker::tock);
    scheduler.schedule(tick, &ticker, 1.0f, false);
    scheduler.schedule(tock, &ticker, 0.0f, 0, 0.0f, false);
    // Keyed by the string "tick" on the same target, yet a separate timer from the tick member
    // function, as the separate counts below show.
    scheduler.schedule([&keyed](float) { ++keyed; }, &ticker, 0.0f, false, "tick");
    scheduler.schedule(tick, &ticker, 0.5f, false);  // only the interval changes
    // Update 0 starts the clocks. The first 0.5 update fires tick at its new 0.5 interval, the
    // one-shot tock and the keyed lambda. The second fires tick and the keyed lambda again, tock
    // being exhausted.
    scheduler.update(0.0f);
    scheduler.update(0.5f);
    scheduler.update(0.5f);
    EXPECT_EQ(ticker.ticks, (std::vector<float>{0.5f, -0.5f, 0.5f}));
    EXPECT_EQ(keyed, 2);

    // Removing the selector timer and the keyed timer leaves nothing, so the next update adds no
    // calls.
    scheduler.unschedule(tick, &ticker);
    scheduler.unschedule("tick", &ticker);
    scheduler.update(0.5f);
    EXPECT_EQ(ticker.ticks.size(), 3u);
    EXPECT_EQ(keyed, 2);
    EXPECT_EQ(ticker.getReferenceCount(), 1u);  // the scheduler never retains its targets
}

// Each call gives a null target, an empty key or a null selector. None may create a running timer,
// so after three updates the counter stays 0.
TEST(SchedulerTimers, RefusedCalls) {
    Scheduler scheduler;
    int target = 0;
    int calls = 0;
    scheduler.schedule([&](float) { ++calls; }, nullptr, 0.0f, false, "k");
    // A timer under an empty key could never be cancelled once exhausted: refused.
    scheduler.schedule([&](float) { ++calls; }, &target, 0.0f, 0, 0.0f, false, "");
    scheduler.schedule(nullptr, static_cast<Ref*>(nullptr), 0.0f, false);
    scheduler.unschedule("", &target);
    scheduler.unschedule("k", nullptr);
    for (int i = 0; i < 3; ++i) {
        scheduler.update(0.1f);
    }
    EXPECT_EQ(calls, 0);
}

// Near 1e9, adjacent floats are 64 apart, so subtracting an interval of 1 leaves the elapsed value
// unchanged. The update must still return and report at least one fire.
TEST(SchedulerTimers, HugeElapsedTimeWithASmallIntervalDoesNotHang) {
    Scheduler scheduler;
    int target = 0;
    int fires = 0;
    scheduler.schedule([&](float) { ++fires; }, &target, 1.0f, false, "k");
    scheduler.update(0.0f);
    scheduler.update(1.0e9f);  // the step no longer changes the elapsed time
    EXPECT_GE(fires, 1);
}

// Update 0 starts the timer and runs the per-frame callback with 0, and update 0.5 brings the
// timer to 0.5. While paused, the 5 s update runs neither. After resuming, 0.5 more reaches
// exactly 1 and fires once with dt 1, which shows the 5 s were not added.
TEST(SchedulerPause, PausedTargetsNeitherRunNorAccumulate) {
    Scheduler scheduler;
    int target = 0;
    std::vector<float> timer, perFrame;
    scheduler.schedule([&](float dt) { timer.push_back(dt); }, &target, 1.0f, false, "k");
    scheduler.schedulePerFrame([&](float dt) { perFrame.push_back(dt); }, &target, 0, false);
    scheduler.update(0.0f);
    scheduler.update(0.5f);
    scheduler.pauseTarget(&target);
    scheduler.update(5.0f);
    EXPECT_TRUE(timer.empty());
    EXPECT_EQ(perFrame, (std::vector<float>{0.0f, 0.5f}));
    scheduler.resumeTarget(&target);
    scheduler.update(0.5f);
    EXPECT_EQ(timer, (std::vector<float>{1.0f}));
    EXPECT_EQ(perFrame.back(), 0.5f);
}

TEST(SchedulerPause, PausingAnUnknownTargetCreatesNothing) {
    Scheduler scheduler;
    int target = 0;
    scheduler.pauseTarget(&target);
    // Had the pause created a (paused) entry, these unpaused schedules would inherit the pause.
    int timerCalls = 0, frameCalls = 0;
    scheduler.schedule([&](float) { ++timerCalls; }, &target, 0.0f, false, "k");
    scheduler.schedulePerFrame([&](float) { ++frameCalls; }, &target, 0, false);
    scheduler.update(0.1f);
    scheduler.update(0.1f);
    // The timer fires once, on update 2 after its clock starts, and the per-frame callback runs on
    // both updates.
    EXPECT_EQ(timerCalls, 1);
    EXPECT_EQ(frameCalls, 2);
}

// The first schedule creates the target's entry paused, and the later timer joins that entry, so
// neither fires.
TEST(SchedulerPause, PausedFlagOfANewTimerEntryIsKeptForLaterTimers) {
    Scheduler scheduler;
    int target = 0;
    int calls = 0;
    scheduler.schedule([&](float) { ++calls; }, &target, 0.0f, true, "a");
    scheduler.schedule([&](float) { ++calls; }, &target, 0.0f, false, "b");  // paused argument ignored
    scheduler.update(0.1f);
    scheduler.update(0.1f);
    EXPECT_EQ(calls, 0);
}

// PRIORITY_SYSTEM runs before -1 and lower priorities run first; A5 and B5 share a priority and
// keep their scheduling order.
TEST(SchedulerPerFrame, PriorityOrder) {
    Scheduler scheduler;
    int a = 0, b = 0, c = 0, actions = 0, z = 0;
    std::vector<std::string> order;
    scheduler.schedulePerFrame([&](float) { order.push_back("A5"); }, &a, 5, false);
    scheduler.schedulePerFrame([&](float) { order.push_back("Z0"); }, &z, 0, false);
    scheduler.schedulePerFrame([&](float) { order.push_back("B5"); }, &b, 5, false);
    scheduler.schedulePerFrame([&](float) { order.push_back("C-1"); }, &c, -1, false);
    scheduler.schedulePerFrame([&](float) { order.push_back("system"); }, &actions, Scheduler::PRIORITY_SYSTEM, false);
    scheduler.update(0.1f);
    EXPECT_EQ(order, (std::vector<std::string>{"system", "C-1", "Z0", "A5", "B5"}));
}

// Scheduling a again at the same priority keeps the first callback, so a-new never runs. Priority
// 3 replaces the entry and moves it after b at priority 2.
TEST(SchedulerPerFrame, SchedulingAgainKeepsOrMovesTheEntry) {
    Scheduler scheduler;
    int a = 0, b = 0;
    std::vector<std::string> order;
    scheduler.schedulePerFrame([&](float) { order.push_back("a-old"); }, &a, 1, false);
    scheduler.schedulePerFrame([&](float) { order.push_back("b"); }, &b, 2, false);
    scheduler.schedulePerFrame([&](float) { order.push_back("a-new"); }, &a, 1, false);
    scheduler.update(0.1f);
    scheduler.schedulePerFrame([&](float) { order.push_back("a-moved"); }, &a, 3, false);
    scheduler.update(0.1f);
    EXPECT_EQ(order, (std::vector<std::string>{"a-old", "b", "b", "a-moved"}));
}

// All four share priority 0 and run in scheduling order. a removes its not-yet-visited successor
// b, which must not run even in that update; c removes itself while running, and d must still
// follow.
TEST(SchedulerPerFrame, CallbackUnschedulingItsSuccessorOrItself) {
    Scheduler scheduler;
    int a = 0, b = 0, c = 0, d = 0;
    std::vector<std::string> calls;
    scheduler.schedulePerFrame(
        [&](float) {
            calls.push_back("a");
            scheduler.unscheduleUpdate(&b);
        },
        &a, 0, false);
    scheduler.schedulePerFrame([&](float) { calls.push_back("b"); }, &b, 0, false);
    scheduler.schedulePerFrame(
        [&](float) {
            calls.push_back("c");
            scheduler.unscheduleUpdate(&c);
        },
        &c, 0, false);
    scheduler.schedulePerFrame([&](float) { calls.push_back("d"); }, &d, 0, false);
    scheduler.update(0.1f);
    scheduler.update(0.1f);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "c", "d", "a", "d"}));
}

// Per-frame entries run from the first update, and the second delta is scaled by 2, giving 0.25 +
// 0.5 = 0.75.
TEST(SchedulerPerFrame, ScheduleUpdateCallsTheTargetsUpdate) {
    struct Updatable {
        float total = 0;
        void update(float dt) { total += dt; }
    } target;
    Scheduler scheduler;
    scheduler.scheduleUpdate(&target, 0, false);
    scheduler.update(0.25f);
    scheduler.setTimeScale(2.0f);
    scheduler.update(0.25f);
    EXPECT_EQ(target.total, 0.75f);
}

// Minimum -3 removes the per-frame entries at -3, 0 and 4 and the keyed timer, leaving only the
// PRIORITY_SYSTEM entry; unscheduleAll then removes that one too.
TEST(SchedulerRemoval, UnscheduleAllWithMinPriority) {
    Scheduler scheduler;
    int system = 0, negative = 0, zero = 0, positive = 0, timed = 0;
    std::vector<std::string> calls;
    scheduler.schedulePerFrame([&](float) { calls.push_back("system"); }, &system, Scheduler::PRIORITY_SYSTEM, false);
    scheduler.schedulePerFrame([&](float) { calls.push_back("-3"); }, &negative, -3, false);
    scheduler.schedulePerFrame([&](float) { calls.push_back("0"); }, &zero, 0, false);
    scheduler.schedulePerFrame([&](float) { calls.push_back("4"); }, &positive, 4, false);
    scheduler.schedule([&](float) { calls.push_back("timer"); }, &timed, 0.0f, false, "k");
    // Starts the timer's clock, so it would fire on the next update if it survived.
    scheduler.update(0.0f);

    calls.clear();
    scheduler.unscheduleAllWithMinPriority(-3);
    scheduler.update(0.1f);
    EXPECT_EQ(calls, (std::vector<std::string>{"system"}));

    calls.clear();
    scheduler.unscheduleAll();
    scheduler.update(0.1f);
    EXPECT_TRUE(calls.empty());
}

// Update 0 runs the per-frame callback and starts the timer clocks. Update 0.1 runs it again, then
// a, then b, whose unscheduleAll must stop c and every call after it.
TEST(SchedulerRemoval, UnscheduleAllFromInsideATimer) {
    Scheduler scheduler;
    int a = 0, b = 0, c = 0;
    std::vector<std::string> calls;
    scheduler.schedule([&](float) { calls.push_back("a"); }, &a, 0.0f, false, "k");
    scheduler.schedule(
        [&](float) {
            calls.push_back("b");
            scheduler.unscheduleAll();
        },
        &b, 0.0f, false, "k");
    scheduler.schedule([&](float) { calls.push_back("c"); }, &c, 0.0f, false, "k");
    scheduler.schedulePerFrame([&](float) { calls.push_back("frame"); }, &c, 0, false);
    scheduler.update(0.0f);
    scheduler.update(0.1f);
    scheduler.update(0.1f);
    EXPECT_EQ(calls, (std::vector<std::string>{"frame", "frame", "a", "b"}));
}

// A function posted from inside a running one waits for the next update; the third update shows
// the queue is then empty.
TEST(SchedulerEngineThread, FunctionPostedWhileRunningWaitsForTheNextUpdate) {
    Scheduler scheduler;
    std::vector<std::string> calls;
    scheduler.runOnEngineThread([&] {
        calls.push_back("first");
        scheduler.runOnEngineThread([&] { calls.push_back("posted from first"); });
    });
    scheduler.runOnEngineThread([&] { calls.push_back("second"); });
    scheduler.update(0.0f);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    scheduler.update(0.0f);
    EXPECT_EQ(calls.back(), "posted from first");
    scheduler.update(0.0f);
    EXPECT_EQ(calls.size(), 3u);
}

// Update 0 runs the per-frame callback, then the posted function, while the timer only starts its
// clock; it fires on update 0.1 after the per-frame callback.
TEST(SchedulerEngineThread, FunctionsRunAfterTimersAndPerFrameCallbacks) {
    Scheduler scheduler;
    int target = 0;
    std::vector<std::string> calls;
    scheduler.runOnEngineThread([&] { calls.push_back("posted"); });
    scheduler.schedule([&](float) { calls.push_back("timer"); }, &target, 0.0f, false, "k");
    scheduler.schedulePerFrame([&](float) { calls.push_back("frame"); }, &target, 0, false);
    scheduler.update(0.0f);
    scheduler.update(0.1f);
    EXPECT_EQ(calls, (std::vector<std::string>{"frame", "posted", "frame", "timer"}));
}

// Four threads post 400 functions each while this thread keeps calling update, and each function
// records its own index so per-thread order can be checked.
TEST(SchedulerEngineThread, FourThreadsPostingEachFunctionRunsOnceInOrderOnTheEngineThread) {
    Scheduler scheduler;
    constexpr int kThreads = 4;
    constexpr int kPerThread = 400;
    const auto engineThread = std::this_thread::get_id();
    // Touched only by the posted functions, hence only on the engine thread.
    std::vector<std::vector<int>> seen(kThreads);
    // A plain int, because only posted functions touch it and the test expects them all on the
    // engine thread.
    int ranElsewhere = 0;
    std::atomic<int> finished{0};

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                scheduler.runOnEngineThread([&, t, i] {
                    if (std::this_thread::get_id() != engineThread) {
                        ++ranElsewhere;
                    }
                    seen[t].push_back(i);
                });
            }
            // Incremented after the thread's last post, so a count of 4 means every function has
            // been queued.
            finished.fetch_add(1);
        });
    }
    // The engine thread keeps running frames while the others post.
    while (finished.load() < kThreads) {
        scheduler.update(0.016f);
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // Drains whatever was queued after the loop's last update; one call is enough because these
    // functions post nothing.
    scheduler.update(0.016f);

    EXPECT_EQ(ranElsewhere, 0);
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(kPerThread)) << "thread " << t;
        for (int i = 0; i < kPerThread; ++i) {
            // Index must equal position: each thread's functions run once and in that thread's
            // posting order, though threads may interleave with one another.
            ASSERT_EQ(seen[t][i], i) << "thread " << t;
        }
    }
}

}  // namespace
}  // namespace dk
