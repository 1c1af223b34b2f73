// The ad objects over a recording platform wrapper: show, load and readiness go to the wrapper (an
// ad without one is never ready), events reach the listener only when one is set, and a loaded
// banner is placed by its mode.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "varko/ads/AdBanner.h"
#include "varko/ads/AdInterstitial.h"

namespace {

using namespace varko::ads;

// Appends "load" or "show"/"show animated" to calls in call order, so a test can compare the exact
// sequence the ad sent. isReady returns the public ready field, which starts false.
class RecordingWrapper : public AdPlatformAd {
public:
    void loadAd() override { calls.push_back("load"); }
    bool isReady() override { return ready; }
    void show(bool animated) override { calls.push_back(animated ? "show animated" : "show"); }

    bool ready = false;
    std::vector<std::string> calls;
};

// Implements both listener interfaces and turns each event into one string in events. The tests
// can then check order and content with a single vector comparison. Banner notices push nothing.
class RecordingListener : public AdInterstitialListener, public AdBannerListener {
public:
    void onInterstitialLoaded(AdInterstitial*) override { events.push_back("loaded"); }
    void onInterstitialFailed(AdInterstitial*, const AdError& e) override {
        // Puts the error code and message into the string, so "failed 3 no fill" proves both
        // fields reached the listener.
        events.push_back("failed " + std::to_string(e.code) + " " + e.message);
    }
    void onInterstitialNotice(AdInterstitial*) override { events.push_back("notice"); }
    void onInterstitialShown(AdInterstitial*) override { events.push_back("shown"); }
    void onInterstitialHidden(AdInterstitial*) override { events.push_back("hidden"); }
    void onRewardCompleted(AdInterstitial*, const AdReward& r, const AdError& e) override {
        // The parts are joined by single spaces even when empty. A default AdReward and AdError
        // produce "reward 1  ", so the test shows the default amount is 1 with an empty key and
        // message.
        events.push_back("reward " + std::to_string(r.amount) + " " + r.itmKey + " " + e.message);
    }
    void onBannerLoaded(AdBanner*) override { events.push_back("banner loaded"); }
    void onBannerFailed(AdBanner*, const AdError& e) override { events.push_back("banner failed " + e.message); }
    void onBannerNotice(AdBanner*) override {}
    void onBannerModalPresented(AdBanner*) override { events.push_back("banner modal"); }
    void onBannerModalDismissed(AdBanner*) override { events.push_back("banner modal gone"); }

    std::vector<std::string> events;
};

}  // namespace

// Readiness is asked of the wrapper on every call rather than cached, and an ad with no wrapper
// has to survive load and show.
TEST(AdInterstitial, ForwardsToItsWrapperAndWithoutOneIsNeverReady) {
    auto wrapper = std::make_shared<RecordingWrapper>();
    AdInterstitial ad(wrapper);
    // The wrapper's ready starts false; flipping it on the next line must change the answer at
    // once.
    EXPECT_FALSE(ad.isReady());
    wrapper->ready = true;
    EXPECT_TRUE(ad.isReady());
    ad.load();
    // show() with no argument reaches the wrapper as an animated show.
    ad.show();
    EXPECT_EQ(wrapper->calls, (std::vector<std::string>{"load", "show animated"}));

    // With a null wrapper, isReady stays false and load and show must return without touching
    // anything.
    AdInterstitial none(nullptr);
    EXPECT_FALSE(none.isReady());
    none.load();
    none.show();
}

TEST(AdInterstitial, EventsReachTheListenerOnlyWhenOneIsSet) {
    AdInterstitial ad(nullptr);
    // notifyLoaded is called before any listener is set; nothing may be recorded or crash, and the
    // later event list starts with the first notify after setListener.
    ad.notifyLoaded();  // nobody listens: nothing happens
    RecordingListener listener;
    ad.setListener(&listener);
    ad.notifyLoaded();
    ad.notifyFailed(AdError{3, "no fill"});
    ad.notifyShown();
    ad.notifyHidden();
    // Default reward and error objects; the expected "reward 1  " entry pins their default fields.
    ad.notifyRewardCompleted(AdReward{}, AdError{});
    AdReward coins;
    coins.amount = 5;
    coins.itmKey = "coins";
    ad.notifyRewardCompleted(coins, AdError{400, "The user did not complete the rewarded video"});
    EXPECT_EQ(listener.events,
              (std::vector<std::string>{"loaded", "failed 3 no fill", "shown", "hidden", "reward 1  ",
                                        "reward 5 coins The user did not complete the rewarded video"}));
}

// placeBanner takes the screen size, the banner size and a scale and returns a frame. Worked case:
// bottom centre gives x = (1000 - 320) / 2 = 340 and y = 750 - 50 = 700. Custom divides the set
// position by the scale, so (100, 40) at scale 2 becomes (50, 20). Top centre keeps y 0, and mode
// 7 lands there too. Width and height pass through unchanged in every mode.
TEST(AdBanner, IsPlacedByItsModeAndNeverReportsReady) {
    const struct {
        int mode;
        float x, y;
    } cases[] = {
        {AdBanner::kBottomCentre, 340, 700},  // ((1000 - 320) / 2, 750 - 50)
        {AdBanner::kCustom, 50, 20},  // (100, 40) pixels at scale 2
        {AdBanner::kTopCentre, 340, 0},
        {7, 340, 0},  // unknown modes go to the top
    };
    for (const auto& c : cases) {
        // Tags any failure in the loop with the mode being checked.
        SCOPED_TRACE(c.mode);
        // A banner without a wrapper must report not ready in every mode.
        AdBanner banner(nullptr);
        banner.setPlacement(c.mode);
        // The position is set in every case, but only kCustom reads it; the other modes come out
        // at x 340 regardless.
        banner.setPosition(100, 40);
        const AdFrame frame = banner.placeBanner(1000, 750, 320, 50, 2);
        EXPECT_FLOAT_EQ(frame.x, c.x);
        EXPECT_FLOAT_EQ(frame.y, c.y);
        EXPECT_FLOAT_EQ(frame.width, 320);
        EXPECT_FLOAT_EQ(frame.height, 50);
        EXPECT_FALSE(banner.isReady());
    }
}

// A banner sends load to its wrapper and delivers loaded, failed and modal events to its listener
// only after setListener.
TEST(AdBanner, LoadsThroughItsWrapperAndTellsItsListener) {
    auto wrapper = std::make_shared<RecordingWrapper>();
    AdBanner banner(wrapper);
    banner.load();
    EXPECT_EQ(wrapper->calls, (std::vector<std::string>{"load"}));
    // No listener is set yet, so this event must vanish; the expected list begins with the second
    // notifyLoaded.
    banner.notifyLoaded();  // nobody listens
    RecordingListener listener;
    banner.setListener(&listener);
    banner.notifyLoaded();
    banner.notifyFailed(AdError{1, "timeout"});
    banner.notifyModalPresented();
    banner.notifyModalDismissed();
    EXPECT_EQ(
        listener.events,
        (std::vector<std::string>{"banner loaded", "banner failed timeout", "banner modal", "banner modal gone"}));
}
