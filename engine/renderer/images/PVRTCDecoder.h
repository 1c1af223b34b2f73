#pragma once

#include <cstddef>
#include <cstdint>

namespace dk {

// Decodes PVRTC (version 1) data of 4 or 2 bits per pixel into width x height RGBA8888 pixels. The
// block grid is at least 2 x 2 blocks (4 x 4 pixels each, 8 x 4 in two-bit mode) in Morton order.
// Returns false, writing nothing, for a size <= 0, a size that is not whole blocks or that Morton
// order cannot address, or a source shorter than the grid.
bool decodePVRTC(const uint8_t* src, size_t srcLength, int width, int height, uint8_t* dst, bool twoBitMode);

}  // namespace dk
