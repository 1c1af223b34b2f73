#pragma once
#include "varko/ads/AdError.h"
#include "varko/ads/AdReward.h"

namespace varko::ads {

class AdInterstitial;

// Hears a full-screen ad (standard, video or rewarded). Main thread only.
class AdInterstitialListener {
public:
    virtual ~AdInterstitialListener() = default;

    virtual void onInterstitialLoaded(AdInterstitial* ad) = 0;
    virtual void onInterstitialFailed(AdInterstitial* ad, const AdError& error) = 0;
    // Nothing raises it.
    virtual void onInterstitialNotice(AdInterstitial* ad) = 0;
    virtual void onInterstitialShown(AdInterstitial* ad) = 0;
    virtual void onInterstitialHidden(AdInterstitial* ad) = 0;
    // An empty error message means the reward was earned.
    virtual void onRewardCompleted(AdInterstitial* ad, const AdReward& reward, const AdError& error) = 0;
};

}  // namespace varko::ads
