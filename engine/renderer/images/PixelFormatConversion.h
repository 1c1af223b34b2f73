#pragma once

#include <cstddef>

#include "engine/renderer/PixelFormat.h"

namespace dk {

// Converts pixels from one format to another in software before upload. Returns the format the
// output is in. When a conversion happens, *outData is a new malloc'ed buffer the caller frees;
// otherwise *outData is data itself (wanted equals the source, wanted is AUTO, or no converter
// exists for the pair). 16-bit formats are written as native-order words.
PixelFormat convertDataToFormat(const unsigned char* data, size_t dataLen, PixelFormat sourceFormat,
                                PixelFormat wantedFormat, unsigned char** outData, size_t* outDataLen);

// GL_UNPACK_ALIGNMENT for an upload: for one uncompressed level the largest of 8, 4, 2 dividing
// the row length in bytes, else 1.
int unpackAlignmentFor(int bitsPerPixel, int width, int levelCount, bool compressed);

}  // namespace dk
