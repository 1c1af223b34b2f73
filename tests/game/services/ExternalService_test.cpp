// The platform facade before sign-in exists: nobody is signed in, scores are refused with a log
// line, a rewarded video is granted at once.
#include "game/services/ExternalService.h"

#include <gtest/gtest.h>

#include <string>

#include "game/services/XJLeaderboardManager.h"

TEST(ExternalService, OneInstanceWithItsLeaderboards) {
    ExternalService* service = ExternalService::getInstance();
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(ExternalService::getInstance(), service);
    ASSERT_NE(service->leaderboardManager, nullptr);
    EXPECT_EQ(service->leaderboardManager->getLeaderboardId(1), "grp.xj_street_ldb");
    EXPECT_FALSE(service->isLoggedIn());
    // Nobody signed in and no language file read: the key of the guest's name, upper-cased.
    EXPECT_EQ(service->getPlayerAlias(), "GUEST");
}

TEST(ExternalService, AScoreIsLoggedAndRefusedWhileNobodyIsSignedIn) {
    int calls = 0;
    bool accepted = true;
    testing::internal::CaptureStdout();
    ExternalService::getInstance()->submitScore("grp.xj_storm_ldb", 5000000000LL, [&](bool ok) {
        ++calls;
        accepted = ok;
    });
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(accepted);
    EXPECT_NE(out.find("grp.xj_storm_ldb"), std::string::npos) << out;
    EXPECT_NE(out.find("5000000000"), std::string::npos) << out;
    // An empty callback is not called.
    ExternalService::getInstance()->submitScore("grp.xj_storm_ldb", 1, nullptr);
}

TEST(ExternalService, ARewardedVideoIsGrantedBeforeTheCallReturns) {
    int granted = 0;
    ExternalService::getInstance()->showRewardedVideo(false, [&](bool ok) { granted += ok ? 1 : 100; });
    EXPECT_EQ(granted, 1);
    ExternalService::getInstance()->showRewardedVideo(true, nullptr);
}
