#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/core/base/MallocPtr.h"

namespace dk {

// Status values of a TGA read.
enum TGAStatus : int32_t {
    TGA_OK = 0,
    TGA_ERROR_READING_FILE = 2,  // pixel data shorter than the header announces
    TGA_ERROR_INDEXED_COLOR = 3,  // colour-mapped image (type 1)
    TGA_ERROR_MEMORY = 4,  // header shorter than 18 bytes, unusable size, or no memory
    TGA_ERROR_COMPRESSED_FILE = 5,  // any other unsupported type or pixel depth
    TGA_ERROR_TOO_LARGE = 6,  // more pixels than the caller takes
};

struct TGAImage {
    int32_t status = TGA_OK;
    uint8_t type = 0;
    uint8_t pixelDepth = 0;
    int16_t width = 0;
    int16_t height = 0;
    MallocPtr<uint8_t> imageData;  // malloc'ed, so that an image can take it over
    int32_t flipped = 0;

    TGAImage() = default;
    TGAImage(const TGAImage&) = delete;
    TGAImage& operator=(const TGAImage&) = delete;
    ~TGAImage();
};

// Reads an uncompressed true-colour (2), grey (3) or run-length true-colour (10) TGA. Null input
// gives no record; every other outcome is told by the record's status. Pixels of 24 and 32 bits come
// back as R, G, B(, A); rows are put top first when the descriptor says they are stored so. A header
// declaring more than maxPixels is refused before the pixels are allocated.
std::unique_ptr<TGAImage> loadTGA(const uint8_t* bytes, size_t length, size_t maxPixels);

}  // namespace dk
