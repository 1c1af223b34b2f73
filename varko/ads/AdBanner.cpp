/*
 * Passes loading to the platform wrapper when there is one, works out the banner's frame from its
 * placement mode, and relays the wrapper's events to the listener when one is set.
 */
#include "varko/ads/AdBanner.h"

namespace varko::ads {

void AdBanner::load() {
    if (_wrapper) _wrapper->loadAd();
}

AdFrame AdBanner::placeBanner(float rootWidth, float rootHeight, float adWidth, float adHeight,
                              float screenScale) const {
    AdFrame frame;
    frame.width = adWidth;
    frame.height = adHeight;
    switch (_placement) {
        case kBottomCentre:
            // With a 320 by 480 root and a 320 by 50 ad, this gives x 0 and y 430.
            frame.x = (rootWidth - adWidth) / 2;
            frame.y = rootHeight - adHeight;
            break;
        case kCustom: {
            // A custom position of 200, 100 pixels at scale 2 lands at 100, 50 points; at scale 0
            // it stays at 200, 100.
            const float scale = screenScale > 0 ? screenScale : 1.0f;
            frame.x = _x / scale;
            frame.y = _y / scale;
            break;
        }
        default:
            frame.x = (rootWidth - adWidth) / 2;
            frame.y = 0;
            break;
    }
    return frame;
}

void AdBanner::notifyLoaded() {
    if (_listener) _listener->onBannerLoaded(this);
}

void AdBanner::notifyFailed(const AdError& error) {
    if (_listener) _listener->onBannerFailed(this, error);
}

void AdBanner::notifyModalPresented() {
    if (_listener) _listener->onBannerModalPresented(this);
}

void AdBanner::notifyModalDismissed() {
    if (_listener) _listener->onBannerModalDismissed(this);
}

}  // namespace varko::ads
