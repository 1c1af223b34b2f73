#pragma once

#include <cstddef>
#include <cstdint>

namespace dk {

// The glyph sheet of the Director's statistics display: a 999 x 54 RGBA PNG read as 12 x 32-pixel
// cells starting with '.'. Built into the program (tools/stats_digits regenerates it).
// Static data, never freed; any thread.
const uint8_t* getStatsDigitsImage();
size_t getStatsDigitsImageLength();

}  // namespace dk
