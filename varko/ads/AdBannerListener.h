#pragma once
#include "varko/ads/AdError.h"

namespace varko::ads {

class AdBanner;

// Hears a banner. Main thread only.
class AdBannerListener {
public:
    virtual ~AdBannerListener() = default;

    virtual void onBannerLoaded(AdBanner* banner) = 0;
    virtual void onBannerFailed(AdBanner* banner, const AdError& error) = 0;
    // Nothing raises it.
    virtual void onBannerNotice(AdBanner* banner) = 0;
    virtual void onBannerModalPresented(AdBanner* banner) = 0;
    virtual void onBannerModalDismissed(AdBanner* banner) = 0;
};

}  // namespace varko::ads
