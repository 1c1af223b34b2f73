#pragma once
// A full-screen ad (standard, video or rewarded) over its platform wrapper. The wrapper reports the
// ad network's events through the notify operations, which reach the listener only when one is set.
// Nothing in the game creates one. Main thread only.
#include <memory>

#include "varko/ads/AdError.h"
#include "varko/ads/AdInterstitialListener.h"
#include "varko/ads/AdPlatformAd.h"
#include "varko/ads/AdReward.h"

namespace varko::ads {

class AdInterstitial {
public:
    // A null wrapper makes an ad that is never ready and never shown.
    explicit AdInterstitial(std::shared_ptr<AdPlatformAd> wrapper) : _wrapper(std::move(wrapper)) {}
    virtual ~AdInterstitial() = default;
    AdInterstitial(const AdInterstitial&) = delete;
    AdInterstitial& operator=(const AdInterstitial&) = delete;

    virtual void show();
    virtual void load();
    virtual bool isReady();

    // Not owned; null: nobody hears the events.
    void setListener(AdInterstitialListener* listener) { _listener = listener; }
    AdInterstitialListener* getListener() const { return _listener; }

    void notifyLoaded();
    void notifyFailed(const AdError& error);
    void notifyShown();
    void notifyHidden();
    void notifyRewardCompleted(const AdReward& reward, const AdError& error);

private:
    std::shared_ptr<AdPlatformAd> _wrapper;
    AdInterstitialListener* _listener = nullptr;
};

}  // namespace varko::ads
