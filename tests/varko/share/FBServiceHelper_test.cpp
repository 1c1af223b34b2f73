// The share outcome reaches the pending completion once: true when completed, false when failed or
// cancelled; a second report, or one with nothing pending, does nothing.
#include "varko/share/FBServiceHelper.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "varko/share/SocialService.h"

namespace varko {
namespace {

// Each case gets a fresh service and helper, so a completion cleared in one case cannot hide a
// fault in the next.
TEST(FBServiceHelper, EachOutcomeCallsThePendingCompletionOnceAndClearsIt) {
    struct Case {
        const char* what;
        std::function<void(FBServiceHelper&)> report;
        bool expected;
    };
    const Case cases[] = {
        {"completed", [](FBServiceHelper& h) { h.didCompleteWithResults(); }, true},
        {"failed", [](FBServiceHelper& h) { h.didFailWithError("network down"); }, false},
        {"cancelled", [](FBServiceHelper& h) { h.sharerDidCancel(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SocialService service;
        FBServiceHelper helper(&service);
        std::vector<bool> outcomes;
        // Recording every call's argument shows both how many calls came and with what value.
        service.shareCallback = [&outcomes](bool done) { outcomes.push_back(done); };
        c.report(helper);
        EXPECT_EQ(outcomes, std::vector<bool>{c.expected});
        // The helper empties the pending completion once it has reported.
        EXPECT_FALSE(service.shareCallback);
        // A second report of any kind finds nothing.
        for (const Case& again : cases) again.report(helper);
        // Replaying all three reports after the first still leaves the count at one.
        EXPECT_EQ(outcomes.size(), 1u);
    }
}

TEST(FBServiceHelper, NothingPendingOrNoServiceMeansNothingHappens) {
    SocialService service;
    FBServiceHelper helper(&service);
    helper.didCompleteWithResults();
    helper.didFailWithError("");
    helper.sharerDidCancel();
    EXPECT_FALSE(service.shareCallback);

    // With no service the reports must simply return, and the test passes only if they do not
    // crash.
    FBServiceHelper orphan(nullptr);
    orphan.didCompleteWithResults();
    orphan.sharerDidCancel();
}

TEST(FBServiceHelper, ACompletionThatStartsAnotherShareKeepsTheNewOnePending) {
    SocialService service;
    FBServiceHelper helper(&service);
    std::vector<int> calls;
    // While it runs, the completion installs the next share's completion.
    service.shareCallback = [&](bool) {
        calls.push_back(1);
        service.shareCallback = [&](bool done) { calls.push_back(done ? 2 : -2); };
    };
    // The cancel calls the first completion, which pushes 1 and replaces itself. The helper must
    // not then empty the replacement it has just received.
    helper.sharerDidCancel();
    ASSERT_TRUE(service.shareCallback) << "the next share's completion is not lost";
    helper.didCompleteWithResults();
    // 1 comes from the cancelled share, then 2 because the completed report passes true to the
    // second completion.
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    EXPECT_FALSE(service.shareCallback);
}

}  // namespace
}  // namespace varko
