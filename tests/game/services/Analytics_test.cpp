// The game's analytics calls against a recording client: screens told once, events with every parameter.
#include "game/services/Analytics.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/services/AnalyticsClient.h"
#include "tests/support/RecordingAnalytics.h"

namespace {

// Each test installs a fresh recording client, and TearDown sets the client back to null so that
// no later test records into this one.
class Analytics : public ::testing::Test {
protected:
    void SetUp() override { setAnalyticsClient(client); }
    void TearDown() override { setAnalyticsClient(nullptr); }
    std::shared_ptr<dk::test::RecordingAnalyticsClient> client = std::make_shared<dk::test::RecordingAnalyticsClient>();
};

using Calls = std::vector<std::string>;

TEST_F(Analytics, StartUpCreatesTheAppTwice) {
    initRemoteConfig();
    initAnalytics();
    // Each of the two start-up calls creates the app, so createApp is recorded before and after
    // initRemoteConfig.
    EXPECT_EQ(client->calls, (Calls{"createApp", "initRemoteConfig", "createApp"}));
}

// The only test that sets screens: the last name is process-wide and starts as "init".
TEST_F(Analytics, EachNewScreenIsToldOnce) {
    // "init" equals the starting name, so nothing is recorded.
    setAnalyticsScreen("init");
    EXPECT_TRUE(client->calls.empty());
    setAnalyticsScreen("screen_gameplay");
    // Only a change from the last name is told, so this repeat is dropped while the later return
    // to gameplay is told again.
    setAnalyticsScreen("screen_gameplay");
    setAnalyticsScreen("screen_results");
    setAnalyticsScreen("screen_gameplay");
    // Names are compared exactly, so a trailing space makes a new screen.
    setAnalyticsScreen("screen_gameplay ");
    EXPECT_EQ(client->calls,
              (Calls{"screen screen_gameplay", "screen screen_results", "screen screen_gameplay",
                     "screen screen_gameplay "}));
}

TEST_F(Analytics, EventsCarryEveryParameterInKeyOrder) {
    // Given as b, a, c, the parameters are recorded sorted by key; with none, only the event name
    // appears.
    logAnalyticsEvent("ordered", {{"b", "2"}, {"a", "1"}, {"c", "3"}});
    logAnalyticsEvent("rewarded_completed", {});
    logAnalyticsEvent("game_center_login_failed", {{"error", "The request timed out."}});
    EXPECT_EQ(client->calls,
              (Calls{"event ordered a=1 b=2 c=3", "event rewarded_completed",
                     "event game_center_login_failed error=The request timed out."}));
}

}  // namespace
