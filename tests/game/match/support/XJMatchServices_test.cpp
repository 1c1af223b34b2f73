#include "game/match/support/XJMatchServices.h"

#include <gtest/gtest.h>

#include "game/services/ExternalService.h"

namespace {

// Puts back whatever services the process had registered.
class XJMatchServicesTest : public ::testing::Test {
protected:
    void SetUp() override { saved_ = XJMatchServices::get(); }
    void TearDown() override { XJMatchServices::set(saved_); }

private:
    XJMatchServices* saved_ = nullptr;
};

TEST_F(XJMatchServicesTest, WithoutServicesNobodyIsSignedInAndTheVideoIsGrantedAtOnce) {
    XJMatchServices::set(nullptr);
    XJMatchServices* none = XJMatchServices::get();
    ASSERT_NE(none, nullptr);
    EXPECT_FALSE(none->isLoggedIn());
    EXPECT_EQ(none->getPlayerId(), "");
    int answers = 0;
    bool granted = false;
    none->showRewardedVideo(true, [&](bool g) {
        ++answers;
        granted = g;
    });
    EXPECT_EQ(answers, 1);
    EXPECT_TRUE(granted);
    none->showRewardedVideo(true, nullptr);
    none->submitFieldScore(3, 100);
    none->onTripleMultiplier();
}

TEST(XJMatchServices, TheGameServicesAreTheMatchsServicesOnceMade) {
    // Whether made here or earlier in this process, the one instance is what the match reaches.
    ExternalService* service = ExternalService::getInstance();
    EXPECT_EQ(XJMatchServices::get(), static_cast<XJMatchServices*>(service));
}

}  // namespace
