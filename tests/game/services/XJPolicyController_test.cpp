// Pacing rules: counted events, time-outs on the director's scheduler (engine time advanced by the
// test), OR and AND modes, the stored last-shown time, disabling, and timers of a policy that is gone.
#include "game/services/XJPolicyController.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/core/files/UserDefault.h"
#include "game/match/support/XJUtilities.h"
#include "tests/game/app/AppTestSupport.h"

namespace {

// Engine time in steps of a hundredth of a second.
void advance(float seconds) {
    // Each 0.01 s step runs the director's scheduler once, which is what fires the policies'
    // timers. The 1e-4 margin keeps float drift in `t` from adding one extra step, so
    // advance(0.4f) runs 40 updates and not 41.
    for (float t = 0; t < seconds - 1e-4f; t += 0.01f) dk::Director::getInstance()->getScheduler()->update(0.01f);
}

class PolicyTest : public apptest::StoreFixture {
protected:
    // The constructor takes its arguments in a different order from make (name, threshold, OR
    // mode, use last-shown, timeout). Every satisfaction adds one to `satisfied`, which looped
    // cases set back to zero themselves.
    std::unique_ptr<XJPolicyController> make(int threshold, bool orMode, float timeout, bool useLastShown = false) {
        auto policy = std::make_unique<XJPolicyController>("pol_test", threshold, orMode, useLastShown, timeout);
        policy->satisfiedCallback = [this] { ++satisfied; };
        return policy;
    }
    int satisfied = 0;
};

}  // namespace

// With threshold 3 in OR mode and no time-out, the third event satisfies the rule and fires the
// callback. Every further event fires it again, so a fourth event gives 2 calls at count 4.
TEST_F(PolicyTest, CountingSatisfiesAtTheThresholdAndEveryEventAfter) {
    auto policy = make(3, true, 0);
    policy->countEvent();
    policy->countEvent();
    EXPECT_FALSE(policy->isSatisfied());
    EXPECT_EQ(satisfied, 0);
    policy->countEvent();
    EXPECT_TRUE(policy->isSatisfied());
    EXPECT_EQ(satisfied, 1);
    policy->countEvent();
    EXPECT_EQ(satisfied, 2);
    EXPECT_EQ(policy->count, 4);

    policy->reset();
    EXPECT_FALSE(policy->isSatisfied());
    EXPECT_EQ(policy->count, 0);
}

// Each rule here can never be met. Threshold 0 in OR mode with no time-out leaves nothing to
// reach. AND mode with no time-out never meets the time half, however many events come.
TEST_F(PolicyTest, RulesThatCanNeverHold) {
    const struct {
        const char* what;
        int threshold;
        bool orMode;
    } cases[] = {
        {"no threshold, OR, no time-out", 0, true},
        {"threshold 2, AND, no time-out", 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        satisfied = 0;
        auto policy = make(c.threshold, c.orMode, 0);
        for (int i = 0; i < 10; ++i) policy->countEvent();
        advance(1);
        EXPECT_FALSE(policy->isSatisfied());
        EXPECT_EQ(satisfied, 0);
        // A time-out of 0 starts no timer, so the key stays empty.
        EXPECT_TRUE(policy->timerKey.empty()) << "no timer runs";
    }
}

TEST_F(PolicyTest, ATimeOutSatisfiesAnOrRuleWhenItFires) {
    int resets = 0;
    auto policy = make(0, true, 0.5f);
    policy->resetCallback = [&] { ++resets; };
    // The timer key is the policy's name with "_timeout" appended. It already exists right after
    // construction.
    EXPECT_EQ(policy->timerKey, "pol_test_timeout");
    advance(0.4f);
    EXPECT_FALSE(policy->isSatisfied());
    advance(0.2f);
    EXPECT_TRUE(policy->isSatisfied());
    EXPECT_EQ(satisfied, 1);

    // Starting over runs the timer anew and tells the owner.
    policy->reset();
    EXPECT_EQ(resets, 1);
    EXPECT_FALSE(policy->isSatisfied());
    advance(0.6f);
    EXPECT_EQ(satisfied, 2);
}

// Two events meet the threshold, but AND mode also waits for the 0.3 s time-out, which has passed
// by 0.4 s.
TEST_F(PolicyTest, AnAndRuleNeedsTheCountAndTheTimeOut) {
    auto policy = make(2, false, 0.3f);
    policy->countEvent();
    policy->countEvent();
    EXPECT_FALSE(policy->isSatisfied());
    EXPECT_EQ(satisfied, 0);
    advance(0.4f);
    EXPECT_TRUE(policy->isSatisfied());
    EXPECT_EQ(satisfied, 1);
}

// A reset at 0.6 s of a 1 s timer moves firing to 1.6 s. The check at 1.2 s is past the old 1.0 s
// deadline but before the new one; the check at 1.7 s is after it. The callback runs only once.
TEST_F(PolicyTest, AResetReplacesThePendingTimer) {
    auto policy = make(0, true, 1.0f);
    advance(0.6f);
    policy->reset();
    advance(0.6f);
    EXPECT_FALSE(policy->isSatisfied()) << "the old timer would have fired";
    advance(0.5f);
    EXPECT_TRUE(policy->isSatisfied());
    EXPECT_EQ(satisfied, 1);
}

// With no stored last-shown time, the time-out counts as already passed. A reset satisfies the
// rule at once and fires the callback, without starting a timer or calling resetCallback.
TEST_F(PolicyTest, WithoutALastShownTimeTheTimeOutHoldsAtReset) {
    int resets = 0;
    auto policy = make(0, true, 30.0f, true);
    EXPECT_TRUE(policy->isSatisfied()) << "satisfied by time when constructed";
    policy->resetCallback = [&] { ++resets; };
    policy->reset();
    EXPECT_EQ(satisfied, 1);
    EXPECT_EQ(resets, 0) << "no timer, no reset callback";
    EXPECT_TRUE(policy->timerKey.empty());
}

// The timer runs for whatever is left of the time-out since the stored last-shown time. Shown 3 s
// ago with a 10 s time-out leaves 7 s: not yet at 6.5 s, done by 7.6 s. Shown 1000 s ago is
// overdue, so the timer fires within about 0.1 s.
TEST_F(PolicyTest, TheTimeOutRunsFromTheLastShownTime) {
    const double now = static_cast<double>(XJUtilities::currentTimeSeconds());
    const struct {
        const char* what;
        double shownAgo;
        float notYet, by;
    } cases[] = {
        {"3 s ago, 10 s time-out: 7 s left", 3, 6.5f, 7.6f},
        {"long ago: overdue, 0.1 s", 1000, 0.05f, 0.12f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        satisfied = 0;
        store()->setDoubleForKey("pol_test_last_shown", now - c.shownAgo);
        auto policy = make(0, true, 10.0f, true);
        advance(c.notYet);
        EXPECT_FALSE(policy->isSatisfied());
        advance(c.by - c.notYet);
        EXPECT_TRUE(policy->isSatisfied());
        EXPECT_EQ(satisfied, 1);
    }
}

// Disable zeroes both the threshold and the time-out and clears satisfaction. After that, no
// reset, event or elapsed time can satisfy the rule again.
TEST_F(PolicyTest, ADisabledPolicyNeverHoldsAgain) {
    auto policy = make(1, true, 0.2f);
    policy->countEvent();
    EXPECT_EQ(satisfied, 1);
    policy->disable();
    EXPECT_FALSE(policy->isSatisfied());
    EXPECT_EQ(policy->countThreshold, 0);
    EXPECT_EQ(policy->timeout, 0);
    policy->reset();
    policy->countEvent();
    advance(0.5f);
    EXPECT_FALSE(policy->isSatisfied());
    EXPECT_EQ(satisfied, 1) << "the pending timer was cancelled";
}

// Destroying the policy must cancel its timer, so running time past 0.2 s calls nothing.
TEST_F(PolicyTest, APolicyGoneBeforeItsTimerFiresIsNotReached) {
    auto policy = make(0, true, 0.2f);
    policy.reset();
    advance(0.5f);  // would run the timer on the destroyed policy
    EXPECT_EQ(satisfied, 0);
}
