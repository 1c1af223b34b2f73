#pragma once

#include <cstddef>
#include <cstdint>

namespace dk {

enum S3TCVariant : int { S3TC_DXT1 = 1, S3TC_DXT3 = 3, S3TC_DXT5 = 5 };

// Expands S3TC blocks into RGBA8888 pixels (width x height x 4 bytes at dst, rows top first). Only
// whole 4 x 4 blocks are written. Returns false, writing nothing, for a size <= 0, an unknown variant
// or a source shorter than the blocks the size needs.
bool decodeS3TC(const uint8_t* src, size_t srcLength, uint8_t* dst, int width, int height, int variant);

}  // namespace dk
