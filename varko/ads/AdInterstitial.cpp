/*
 * Passes show, load and readiness to the platform wrapper, doing nothing or answering not ready
 * when there is none, and relays reported events to the listener when one is set.
 */
#include "varko/ads/AdInterstitial.h"

namespace varko::ads {

void AdInterstitial::show() {
    if (_wrapper) _wrapper->show(true);
}

void AdInterstitial::load() {
    if (_wrapper) _wrapper->loadAd();
}

// The null check comes first, so a missing wrapper answers false without a call.
bool AdInterstitial::isReady() { return _wrapper && _wrapper->isReady(); }

void AdInterstitial::notifyLoaded() {
    if (_listener) _listener->onInterstitialLoaded(this);
}

void AdInterstitial::notifyFailed(const AdError& error) {
    if (_listener) _listener->onInterstitialFailed(this, error);
}

void AdInterstitial::notifyShown() {
    if (_listener) _listener->onInterstitialShown(this);
}

void AdInterstitial::notifyHidden() {
    if (_listener) _listener->onInterstitialHidden(this);
}

void AdInterstitial::notifyRewardCompleted(const AdReward& reward, const AdError& error) {
    if (_listener) _listener->onRewardCompleted(this, reward, error);
}

}  // namespace varko::ads
