// The rating prompts over a key-value store in a fresh folder: five counted matches before the
// opinion question, the three questions' answers and the continuation that runs once per path,
// the stored rated flag, a new launch (a new controller) counting from zero, a continuation that
// asks again, and alerts that cannot be made. Alerts are read from the dialog stack and answered as
// the player would.
#include "game/services/XJRateController.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/core/files/UserDefault.h"
#include "game/gui/dialogs/XJAlert.h"
#include "tests/game/app/AppTestSupport.h"
#include "tests/game/presentation/DialogTestScreen.h"

// Nodes are made with the nothrow allocation; these tests make the next one of an alert's size
// fail, as on a machine out of memory.
namespace {
std::size_t failingSize = 0;
}  // namespace

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (failingSize != 0 && size == failingSize) {
        failingSize = 0;
        return nullptr;
    }
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}

namespace {

void failNextAlert() { failingSize = sizeof(XJAlert); }

// A controller per launch.
class Launch : public XJRateController {
public:
    Launch() = default;
    ~Launch() override = default;
};

XJAlert* topAlert() { return dynamic_cast<XJAlert*>(XJDialog::getTopDialog()); }

using dialogtest::closeEveryDialog;

class RateTest : public apptest::StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        closeEveryDialog();
        // The openers refuse these, so no desktop program starts.
        store()->setStringForKey("storePageURL", "ftp://store.invalid/dunkora");
        store()->setStringForKey("supportMailAddress", "not a mail address");
    }
    void TearDown() override {
        closeEveryDialog();
        StoreFixture::TearDown();
    }

    std::function<void()> continuation() {
        return [this] { ++continued; };
    }
    static void countMatches(XJRateController& rate, int n) {
        for (int i = 0; i < n; ++i) rate.countMatch();
    }
    // What the store holds on disk, as the next launch reads it.
    bool ratedOnDisk() {
        dk::UserDefault::destroyInstance();
        return store()->getBoolForKey("xj_rated_v_1", false);
    }

    int continued = 0;
};

}  // namespace

TEST_F(RateTest, FourMatchesAreNotEnoughToAsk) {
    Launch rate;
    countMatches(rate, 4);
    rate.tryRate(continuation());
    EXPECT_EQ(continued, 1) << "at once";
    EXPECT_EQ(XJDialog::getOpenCount(), 0);
}

TEST_F(RateTest, AnOpinionOfNoIsStoredAndOffersTheFeedbackMail) {
    for (int feedbackButton : {0, 1}) {
        SCOPED_TRACE(feedbackButton);
        store()->setBoolForKey("xj_rated_v_1", false);
        continued = 0;
        Launch rate;
        countMatches(rate, 5);
        rate.tryRate(continuation());
        EXPECT_EQ(continued, 0) << "waits for the question";
        ASSERT_NE(topAlert(), nullptr);
        EXPECT_EQ(topAlert()->getTitle(), "MENU_OPINION");
        EXPECT_EQ(topAlert()->getMessage(), "");
        EXPECT_EQ(topAlert()->getButtonTexts(), (std::vector<std::string>{"YES", "NO"}));

        topAlert()->pressButton(1);
        EXPECT_TRUE(rate.isRated());
        EXPECT_EQ(continued, 0);
        ASSERT_NE(topAlert(), nullptr);
        EXPECT_EQ(topAlert()->getTitle(), "DIALOG_FEEDBACK_T");
        EXPECT_EQ(topAlert()->getMessage(), "dialog_feedback_d");
        EXPECT_EQ(topAlert()->getButtonTexts(), (std::vector<std::string>{"DIALOG_SEND_FEEDBACK", "CANCEL"}));

        testing::internal::CaptureStdout();
        topAlert()->pressButton(feedbackButton);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.find("openFeedbackMail") != std::string::npos, feedbackButton == 0) << out;
        EXPECT_EQ(continued, 1);
        EXPECT_EQ(XJDialog::getOpenCount(), 0);
        EXPECT_TRUE(ratedOnDisk());

        // Rated: never asked again, in this launch or the next.
        countMatches(rate, 5);
        rate.tryRate(continuation());
        EXPECT_EQ(continued, 2);
        Launch next;
        EXPECT_EQ(next.getPolicy(), nullptr);
        countMatches(next, 9);
        next.tryRate(continuation());
        EXPECT_EQ(continued, 3);
        EXPECT_EQ(XJDialog::getOpenCount(), 0);
    }
}

TEST_F(RateTest, RateLaterWaitsForTheNextLaunchWhichCountsFromZero) {
    {
        Launch rate;
        countMatches(rate, 5);
        rate.tryRate(continuation());
        topAlert()->pressButton(0);  // yes
        ASSERT_NE(topAlert(), nullptr);
        EXPECT_EQ(topAlert()->getTitle(), "MENU_RATE");
        EXPECT_EQ(topAlert()->getMessage(), "rate_message");
        EXPECT_EQ(topAlert()->getButtonTexts(), (std::vector<std::string>{"RATE_YES", "RATE_LATER"}));
        topAlert()->pressButton(1);
        EXPECT_EQ(continued, 1);
        EXPECT_FALSE(rate.isRated());

        countMatches(rate, 20);
        rate.tryRate(continuation());
        EXPECT_EQ(continued, 2) << "no question in this launch";
        EXPECT_EQ(XJDialog::getOpenCount(), 0);
    }
    EXPECT_FALSE(ratedOnDisk());
    Launch next;
    countMatches(next, 4);
    next.tryRate(continuation());
    EXPECT_EQ(continued, 3);
    next.countMatch();
    next.tryRate(continuation());
    EXPECT_NE(topAlert(), nullptr) << "the fifth match of the new launch";
    EXPECT_EQ(continued, 3);
    closeEveryDialog();  // answered while this launch's controller still exists
}

TEST_F(RateTest, RatingNowStoresTheFlagAndAsksForTheStoreReview) {
    Launch rate;
    countMatches(rate, 5);
    rate.tryRate(continuation());
    topAlert()->pressButton(0);  // yes
    testing::internal::CaptureStdout();
    topAlert()->pressButton(0);  // rate now
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("openStorePage"), std::string::npos) << out;
    EXPECT_EQ(continued, 1);
    EXPECT_TRUE(rate.isRated());
    EXPECT_TRUE(ratedOnDisk());
}

TEST_F(RateTest, AnOpinionClosedWithTheBackKeyIsAskedAgain) {
    Launch rate;
    countMatches(rate, 5);
    rate.tryRate(continuation());
    ASSERT_NE(topAlert(), nullptr);
    topAlert()->close(true, -1);
    EXPECT_EQ(continued, 1);
    EXPECT_FALSE(rate.isRated());
    ASSERT_NE(rate.getPolicy(), nullptr);
    EXPECT_TRUE(rate.getPolicy()->isSatisfied());

    // The newer continuation replaces the older one.
    int newer = 0;
    rate.tryRate([&] { ++newer; });
    ASSERT_NE(topAlert(), nullptr);
    topAlert()->close(true, -1);
    EXPECT_EQ(newer, 1);
    EXPECT_EQ(continued, 1);
}

TEST_F(RateTest, AContinuationThatAsksAgainRunsToItsEndAndOnlyOnce) {
    Launch rate;
    countMatches(rate, 5);
    // The test keeps one reference, the pending continuation the other: while the first
    // continuation runs, asking again must not destroy it under its own feet.
    auto token = std::make_shared<int>(0);
    long heldWhileRunning = 0;
    int first = 0;
    int second = 0;
    rate.tryRate([&rate, &token, &heldWhileRunning, &first, &second, kept = token] {
        // Read from the stack after asking again, never from this closure.
        const std::shared_ptr<int>* const outer = &token;
        long* const held = &heldWhileRunning;
        ++first;
        rate.tryRate([&second] { ++second; });
        *held = outer->use_count();
    });
    ASSERT_NE(topAlert(), nullptr);
    topAlert()->close(true, -1);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(heldWhileRunning, 2) << "the running continuation was destroyed by the new question";
    EXPECT_EQ(token.use_count(), 1) << "the ended continuation is not kept";
    ASSERT_NE(topAlert(), nullptr) << "the policy is still satisfied: asked again";
    topAlert()->close(true, -1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(first, 1);
}

TEST_F(RateTest, WhenNoAlertCanBeMadeTheContinuationStillRuns) {
    Launch rate;
    countMatches(rate, 5);
    failNextAlert();  // the opinion question
    rate.tryRate(continuation());
    EXPECT_EQ(failingSize, 0u) << "no alert was made";
    EXPECT_EQ(continued, 1);
    EXPECT_EQ(XJDialog::getOpenCount(), 0);

    // Opinion "no", then the feedback question cannot be made.
    rate.tryRate(continuation());
    ASSERT_NE(topAlert(), nullptr);
    failNextAlert();
    topAlert()->pressButton(1);
    EXPECT_EQ(failingSize, 0u);
    EXPECT_TRUE(rate.isRated());
    EXPECT_EQ(continued, 2);
    EXPECT_EQ(XJDialog::getOpenCount(), 0);

    // Opinion "yes", then the rate question cannot be made.
    store()->setBoolForKey("xj_rated_v_1", false);
    Launch next;
    countMatches(next, 5);
    next.tryRate(continuation());
    ASSERT_NE(topAlert(), nullptr);
    failNextAlert();
    topAlert()->pressButton(0);
    EXPECT_EQ(failingSize, 0u);
    EXPECT_EQ(continued, 3);
    EXPECT_EQ(XJDialog::getOpenCount(), 0);
}

TEST_F(RateTest, TheSharedControllerIsOne) {
    XJRateController* shared = XJRateController::getInstance();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(XJRateController::getInstance(), shared);
    ASSERT_FALSE(shared->isRated());
    // Matches counted through separate calls reach one policy: the fifth brings the question.
    for (int i = 0; i < 5; ++i) XJRateController::getInstance()->countMatch();
    XJRateController::getInstance()->tryRate(continuation());
    ASSERT_NE(topAlert(), nullptr);
    EXPECT_EQ(continued, 0);
    topAlert()->close(true, -1);
    EXPECT_EQ(continued, 1);
}
