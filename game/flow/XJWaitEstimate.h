#pragma once
// How long an online search waits, from the match-event service's answer: the expected wait kept
// within the service's bound, the substitute opponent's shorter timing when the service allows one
// and the wait would be long, and never less than half a minute before the substitute comes in.
#include <cstdint>

#include "game/match/support/XJNetworkUtils.h"

struct XJWaitEstimate {
    // Used when the answer gives no bound of its own, in seconds.
    static constexpr std::int32_t kDefaultMaxEta = 120;
    static constexpr std::int32_t kDefaultMaxBotEta = 60;
    static constexpr std::int32_t kDefaultBotEta = 30;
    static constexpr std::int32_t kLongerBotWait = 11;
    static constexpr std::int32_t kMinFallbackDelay = 30;

    std::int32_t wait = 0;  // seconds
    std::int32_t fallbackDelay = 0;  // seconds before a substitute opponent, when one is allowed
    bool allowBot = false;

    static XJWaitEstimate from(const XJNetworkUtils::ExpectedTimeData& data, bool longerBotWait);
};
