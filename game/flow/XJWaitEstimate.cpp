/*
 * Turns the matchmaking service's time data into a wait and a fallback delay, using the default
 * for any limit that is zero or negative.
 */
#include "game/flow/XJWaitEstimate.h"

#include <algorithm>

XJWaitEstimate XJWaitEstimate::from(const XJNetworkUtils::ExpectedTimeData& data, bool longerBotWait) {
    const std::int32_t maxEta = data.maxEta > 0 ? data.maxEta : kDefaultMaxEta;
    const std::int32_t maxBotEta = data.maxBotEta > 0 ? data.maxBotEta : kDefaultMaxBotEta;
    const std::int32_t botEta = data.botEta > 0 ? data.botEta : kDefaultBotEta;
    XJWaitEstimate estimate;
    estimate.allowBot = data.allowBot;
    estimate.wait = std::min(data.eta, maxEta);
    // A negative eta means the service has no estimate.
    if (estimate.wait < 0) estimate.wait = maxEta;
    // Example: with maxEta 30 and maxBotEta 20, an eta of 40 clamps to 30, which exceeds 20, so a
    // bot-allowed wait becomes botEta plus the optional longer wait.
    if (data.allowBot && estimate.wait > maxBotEta) estimate.wait = botEta + (longerBotWait ? kLongerBotWait : 0);
    estimate.fallbackDelay = std::max(estimate.wait, kMinFallbackDelay);
    return estimate;
}
