// The wait an online search shows and the delay before a substitute opponent, from the service's
// answer.
#include "game/flow/XJWaitEstimate.h"

#include <gtest/gtest.h>

namespace {

// Fills only the fields the estimate reads; a zero bound or substitute timing means the service
// gave none, so the estimate's defaults of 120, 60 and 30 apply.
XJNetworkUtils::ExpectedTimeData answer(int eta, bool allowBot, int maxEta = 0, int maxBotEta = 0, int botEta = 0) {
    XJNetworkUtils::ExpectedTimeData data;
    data.eta = eta;
    data.allowBot = allowBot;
    data.maxEta = maxEta;
    data.maxBotEta = maxBotEta;
    data.botEta = botEta;
    return data;
}

TEST(XJWaitEstimate, KeepsTheWaitWithinTheBoundsAndTheSubstituteTiming) {
    // One row holds the service's answer, whether the longer substitute wait is asked for, and the
    // expected wait and substitute delay.
    struct Case {
        const char* name;
        XJNetworkUtils::ExpectedTimeData data;
        bool longer;
        int wait;
        int fallback;
    };
    // Worked example: with eta 100 and a substitute allowed, 100 exceeds the substitute bound of
    // 60. Both values then become the substitute timing: 30 by default, 40 when the service sends
    // one, or 41 with the longer wait. Under 30, the wait keeps its own value, but the substitute
    // delay is raised to 30.
    const Case cases[] = {
        {"eta within the default bound", answer(45, false), false, 45, 45},
        {"eta above the default bound of 120", answer(200, false), false, 120, 120},
        {"no estimate takes the service's bound", answer(-1, false, 90), false, 90, 90},
        {"no estimate and no bound", answer(-1, false), false, 120, 120},
        {"eta above the service's bound", answer(100, false, 90), false, 90, 90},
        {"long wait with a substitute takes its default timing", answer(100, true), false, 30, 30},
        {"the substitute's own timing", answer(100, true, 0, 0, 40), false, 40, 40},
        {"the longer substitute wait adds 11 s", answer(100, true), true, 41, 41},
        {"not above the substitute bound of 60", answer(50, true), false, 50, 50},
        {"exactly the substitute bound", answer(60, true), false, 60, 60},
        {"the service's substitute bound", answer(50, true, 0, 45, 35), false, 35, 35},
        {"a short wait still gives the substitute 30 s", answer(10, false), false, 10, 30},
        {"a short substitute timing is raised to 30 s", answer(100, true, 0, 0, 5), false, 5, 30},
        {"the bound applies before the substitute test", answer(500, true, 50), false, 50, 50},
    };
    for (const Case& c : cases) {
        // Names the failing row in gtest's output, since every row runs inside one test.
        SCOPED_TRACE(c.name);
        const XJWaitEstimate estimate = XJWaitEstimate::from(c.data, c.longer);
        EXPECT_EQ(estimate.wait, c.wait);
        EXPECT_EQ(estimate.fallbackDelay, c.fallback);
        // allowBot is copied from the answer unchanged in every row.
        EXPECT_EQ(estimate.allowBot, c.data.allowBot);
    }
}

}  // namespace
