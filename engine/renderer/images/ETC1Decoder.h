#pragma once

#include <cstddef>
#include <cstdint>

namespace dk {

constexpr size_t kPKMHeaderSize = 16;

// The PKM (ETC1 container) header test; reads 16 bytes.
bool isValidPKMHeader(const uint8_t* header);
// Image width and height (bytes 12-13 and 14-15, big-endian) of a PKM header.
uint16_t getPKMWidth(const uint8_t* header);
uint16_t getPKMHeight(const uint8_t* header);

// Decodes ETC1 blocks into RGB888 (pixelSize 3) or RGB565 (pixelSize 2) rows stride bytes apart,
// clipped to width x height. Returns 0 on success; -1 for another pixel size, a size <= 0, a stride
// too small for a row, or a source shorter than the blocks the size needs.
int decodeETC1(const uint8_t* src, size_t srcLength, uint8_t* dst, int width, int height, int pixelSize, int stride);

}  // namespace dk
