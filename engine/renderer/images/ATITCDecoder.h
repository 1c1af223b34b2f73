#pragma once

#include <cstddef>
#include <cstdint>

namespace dk {

enum ATITCVariant : int { ATC_RGB = 1, ATC_EXPLICIT_ALPHA = 3, ATC_INTERPOLATED_ALPHA = 5 };

// Expands AMD ATC blocks into 4-byte pixels (width x height x 4 bytes at dst). Same block walk and
// failure rules as decodeS3TC.
bool decodeATITC(const uint8_t* src, size_t srcLength, uint8_t* dst, int width, int height, int variant);

}  // namespace dk
