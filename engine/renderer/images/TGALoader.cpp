/*
 * Reads a TGA held in memory into a TGAImage. It takes the header fields, checks type, depth and
 * size, checks the pixel count against the caller's cap, and checks whether the data can hold that
 * many pixels. Then it zero-allocates the pixels and either copies or run-length decodes them. Red
 * and blue are swapped to give R, G, B order. Files with descriptor bit 5 set get their rows
 * reversed. After the null check, every outcome is a record whose status gives the reason.
 */
#include "engine/renderer/images/TGALoader.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

namespace dk {

namespace {

// Pixel data is read straight after this fixed header.
constexpr size_t kHeaderSize = 18;

// Stored pixels are B, G, R(, A), so swapping bytes 0 and 2 gives R, G, B.
void swapRedBlue(uint8_t* pixel) { std::swap(pixel[0], pixel[2]); }

// Run-length pixels; false when the stream ends before every pixel is written.
bool decodeRunLength(const uint8_t* in, size_t length, uint8_t* out, size_t pixelCount, size_t bytesPerPixel) {
    // The packet header's top bit means a run, and its low 7 bits hold the count minus one
    // (1..128). Example: 0x83 repeats the next pixel 4 times, while 0x02 is followed by 3 literal
    // pixels.
    size_t pos = kHeaderSize;
    size_t written = 0;
    auto put = [&](const uint8_t* source) {
        uint8_t* pixel = out + written * bytesPerPixel;
        std::memcpy(pixel, source, bytesPerPixel);
        if (bytesPerPixel >= 3) swapRedBlue(pixel);
        ++written;
    };
    while (written < pixelCount) {
        if (pos >= length) return false;
        const uint8_t header = in[pos++];
        const size_t count = (header & 0x7Fu) + 1u;
        if (header & 0x80) {
            // A run stores one pixel, which must be complete. pos never passes length here, so
            // length - pos cannot wrap.
            if (length - pos < bytesPerPixel) return false;
            // A packet that reaches past the image is cut at pixelCount; the rest of it is not
            // read.
            for (size_t i = 0; i < count && written < pixelCount; ++i) put(in + pos);
            pos += bytesPerPixel;
        } else {
            for (size_t i = 0; i < count && written < pixelCount; ++i) {
                if (length - pos < bytesPerPixel) return false;
                put(in + pos);
                pos += bytesPerPixel;
            }
        }
    }
    return true;
}

}  // namespace

TGAImage::~TGAImage() = default;

std::unique_ptr<TGAImage> loadTGA(const uint8_t* bytes, size_t length, size_t maxPixels) {
    if (bytes == nullptr) return nullptr;
    auto tga = std::make_unique<TGAImage>();
    if (length < kHeaderSize) {
        tga->status = TGA_ERROR_MEMORY;
        return tga;
    }
    tga->type = bytes[2];
    // Little-endian 16-bit sizes; values above 32767 turn negative and are refused below.
    tga->width = static_cast<int16_t>(bytes[12] | (bytes[13] << 8));
    tga->height = static_cast<int16_t>(bytes[14] | (bytes[15] << 8));
    tga->pixelDepth = bytes[16];
    const bool topDown = (bytes[17] & 0x20) != 0;

    if (tga->type == 1) {
        tga->status = TGA_ERROR_INDEXED_COLOR;
        return tga;
    }
    if (tga->type != 2 && tga->type != 3 && tga->type != 10) {
        tga->status = TGA_ERROR_COMPRESSED_FILE;
        return tga;
    }
    if (tga->pixelDepth != 8 && tga->pixelDepth != 16 && tga->pixelDepth != 24 && tga->pixelDepth != 32) {
        tga->status = TGA_ERROR_COMPRESSED_FILE;
        return tga;
    }
    if (tga->width <= 0 || tga->height <= 0) {
        tga->status = TGA_ERROR_MEMORY;
        return tga;
    }
    // 8-bit pixels are copied as they are, and 16-bit ones as two bytes with no swap.
    const size_t bytesPerPixel = tga->pixelDepth / 8u;
    const size_t pixelCount = static_cast<size_t>(tga->width) * tga->height;
    const size_t imageSize = pixelCount * bytesPerPixel;
    if (pixelCount > maxPixels) {
        tga->status = TGA_ERROR_TOO_LARGE;
        return tga;
    }
    // Refuse before allocating when the data cannot hold the image: raw data byte for byte, run-length
    // data at best 128 pixels per packet.
    const size_t available = length - kHeaderSize;
    // Upper bound on the pixels the data can supply. Example: 10 bytes of 32-bit run-length data
    // is 10 / 5 = 2 whole packets, plus one partial, times 128 = 384 pixels; raw data of 10 bytes
    // holds 2.
    const size_t reachable = tga->type == 10 ? (available / (1 + bytesPerPixel) + 1) * 128 : available / bytesPerPixel;
    if (pixelCount > reachable) {
        tga->status = TGA_ERROR_READING_FILE;
        return tga;
    }
    // The buffer is zeroed, so pixels a short run-length stream never reaches stay zero.
    tga->imageData.reset(static_cast<uint8_t*>(std::calloc(imageSize, 1)));
    if (tga->imageData == nullptr) {
        tga->status = TGA_ERROR_MEMORY;
        return tga;
    }
    if (tga->type == 10) {
        // A stream that ends early leaves the rest zero-filled, and says so.
        if (!decodeRunLength(bytes, length, tga->imageData.get(), pixelCount, bytesPerPixel)) {
            tga->status = TGA_ERROR_READING_FILE;
            return tga;
        }
    } else {
        // The length check above ensures the data holds imageSize bytes after the header.
        std::memcpy(tga->imageData.get(), bytes + kHeaderSize, imageSize);
        if (bytesPerPixel >= 3) {
            for (size_t i = 0; i < pixelCount; ++i) swapRedBlue(tga->imageData.get() + i * bytesPerPixel);
        }
    }
    tga->status = TGA_OK;
    // Reverses the row order in place by swapping rows from both ends; an odd height leaves its
    // middle row where it is.
    if (topDown) {
        const size_t rowBytes = static_cast<size_t>(tga->width) * bytesPerPixel;
        // If this fails, the pixels are already decoded, but the status reports a memory error.
        const std::unique_ptr<uint8_t[]> row(new (std::nothrow) uint8_t[rowBytes]);
        if (row == nullptr) {
            tga->status = TGA_ERROR_MEMORY;
            return tga;
        }
        for (int top = 0, bottom = tga->height - 1; top < bottom; ++top, --bottom) {
            uint8_t* a = tga->imageData.get() + static_cast<size_t>(top) * rowBytes;
            uint8_t* b = tga->imageData.get() + static_cast<size_t>(bottom) * rowBytes;
            std::memcpy(row.get(), a, rowBytes);
            std::memcpy(a, b, rowBytes);
            std::memcpy(b, row.get(), rowBytes);
        }
        tga->flipped = 0;
    }
    return tga;
}

}  // namespace dk
