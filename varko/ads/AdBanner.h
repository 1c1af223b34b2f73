#pragma once
// A banner over its platform wrapper, with where it goes on screen once loaded. The wrapper reports
// the ad network's events through the notify operations, which reach the listener only when one is
// set. Nothing in the game creates one. Main thread only.
#include <memory>

#include "varko/ads/AdBannerListener.h"
#include "varko/ads/AdError.h"
#include "varko/ads/AdPlatformAd.h"

namespace varko::ads {

// A frame in the root view's points, origin at its top-left corner.
struct AdFrame {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
};

class AdBanner {
public:
    // Placement modes; any other value places the banner at the top centre.
    static constexpr int kTopCentre = 0;
    static constexpr int kBottomCentre = 1;
    static constexpr int kCustom = 2;  // at the banner's position in pixels

    explicit AdBanner(std::shared_ptr<AdPlatformAd> wrapper) : _wrapper(std::move(wrapper)) {}
    virtual ~AdBanner() = default;
    AdBanner(const AdBanner&) = delete;
    AdBanner& operator=(const AdBanner&) = delete;

    virtual void load();
    // Nothing marks a banner ready, so this answers false.
    virtual bool isReady() { return _ready; }

    void setListener(AdBannerListener* listener) { _listener = listener; }
    AdBannerListener* getListener() const { return _listener; }
    void setPlacement(int mode) { _placement = mode; }
    int getPlacement() const { return _placement; }
    // Used by the custom placement.
    void setPosition(float xPixels, float yPixels) {
        _x = xPixels;
        _y = yPixels;
    }

    // The frame of a loaded banner of the ad's size in a root view of the root's size; the screen's
    // scale turns the custom position's pixels into points (a scale of 0 or less counts as 1).
    AdFrame placeBanner(float rootWidth, float rootHeight, float adWidth, float adHeight, float screenScale) const;

    void notifyLoaded();
    void notifyFailed(const AdError& error);
    void notifyModalPresented();
    void notifyModalDismissed();

private:
    std::shared_ptr<AdPlatformAd> _wrapper;
    AdBannerListener* _listener = nullptr;
    int _placement = kTopCentre;
    float _x = 0;
    float _y = 0;
    bool _ready = false;
};

}  // namespace varko::ads
