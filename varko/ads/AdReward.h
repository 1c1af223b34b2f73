#pragma once
#include <cstdint>
#include <string>

namespace varko::ads {

// What a completed rewarded video grants; a plain value. A network that names no amount grants 1.
struct AdReward {
    std::int64_t amount = 1;
    std::string itmKey;  // the reward's type; empty when none
    std::string currencyType;  // empty when none
};

}  // namespace varko::ads
