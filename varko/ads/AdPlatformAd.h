#pragma once

namespace varko::ads {

// What an ad object needs of the platform's wrapper around one ad of an ad network. Linux has no
// ad network, so no wrapper exists there and the ad objects answer as having none.
class AdPlatformAd {
public:
    virtual ~AdPlatformAd() = default;

    virtual void loadAd() = 0;
    virtual bool isReady() = 0;
    // Shows the ad when it is ready, else loads one.
    virtual void show(bool animated) = 0;
};

}  // namespace varko::ads
