// Arbitrary bytes as the match-event service's reply to a start event: whatever comes back, the
// reading ends with a record, and a reply that is not a usable object leaves the defaults.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "game/match/support/XJNetworkUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<char> body(data, data + size);
    const bool allowBot = size > 0 && (data[0] & 1) != 0;
    const XJNetworkUtils::ExpectedTimeData reply = XJNetworkUtils::readExpectedTime(true, 200, body, allowBot);
    const XJNetworkUtils::ExpectedTimeData refused = XJNetworkUtils::readExpectedTime(true, 500, body, allowBot);
    if (refused.eta != -1 || refused.allowBot != allowBot || refused.maxEta != 0) std::abort();
    if (size == 0 && (reply.eta != -1 || reply.allowBot != allowBot)) std::abort();
    return 0;
}
