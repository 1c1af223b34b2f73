#pragma once
#include <cstdint>
#include <string>

namespace varko::ads {

// What an ad network reported when an ad failed; a plain value. An empty message means no error
// object came with the event.
struct AdError {
    std::int64_t code = 0;
    std::string message;
};

}  // namespace varko::ads
