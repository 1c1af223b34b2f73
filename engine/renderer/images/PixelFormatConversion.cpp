/*
 * Converts pixel buffers between the engine's pixel formats in software and chooses an upload row
 * alignment. convertDataToFormat first decides whether the pair is handled, then turns each source
 * pixel into a common record of r, g, b, a and luminance (readPixel) and writes that record in the
 * wanted layout (writePixel). The functions keep no state.
 */
#include "engine/renderer/images/PixelFormatConversion.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace dk {

namespace {

// Luminance with weights 0.299, 0.587 and 0.114, rounded. White stays white: (1000 * 255 + 500) /
// 1000 = 255.
unsigned luminance(unsigned r, unsigned g, unsigned b) { return (299 * r + 587 * g + 114 * b + 500) / 1000; }

// Keeps the top bits of each channel, so 255 gives 31, 63 and 31.
uint16_t pack565(unsigned r, unsigned g, unsigned b) {
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}
uint16_t pack4444(unsigned r, unsigned g, unsigned b, unsigned a4) {
    return static_cast<uint16_t>(((r >> 4) << 12) | ((g >> 4) << 8) | ((b >> 4) << 4) | a4);
}
// The single alpha bit sits lowest, under 5-bit red, green and blue.
uint16_t pack5551(unsigned r, unsigned g, unsigned b, unsigned a1) {
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 3) << 6) | ((b >> 3) << 1) | a1);
}

// The result is never 0 here, since every format that passes the checks in convertDataToFormat is
// listed.
int bytesPerPixel(PixelFormat format) {
    switch (format) {
        case PixelFormat::RGBA8888:
            return 4;
        case PixelFormat::RGB888:
            return 3;
        case PixelFormat::RGB565:
        case PixelFormat::AI88:
        case PixelFormat::RGBA4444:
        case PixelFormat::RGB5A1:
            return 2;
        case PixelFormat::A8:
        case PixelFormat::I8:
            return 1;
        default:
            return 0;
    }
}

// Reads one source pixel as r, g, b, a (grey sources repeat their intensity) plus its luminance.
struct Pixel {
    unsigned r, g, b, a, l;
};

// Only the four sources accepted by convertDataToFormat arrive here, and any other one is read as
// AI88, intensity then alpha.
Pixel readPixel(const unsigned char* p, PixelFormat source) {
    switch (source) {
        case PixelFormat::RGBA8888:
            return {p[0], p[1], p[2], p[3], luminance(p[0], p[1], p[2])};
        case PixelFormat::RGB888:
            return {p[0], p[1], p[2], 255, luminance(p[0], p[1], p[2])};
        case PixelFormat::I8:
            return {p[0], p[0], p[0], 255, p[0]};
        default:
            return {p[0], p[0], p[0], p[1], p[0]};  // AI88
    }
}

// Which pairs have a converter; alpha-less sources to A8 differ by source (see writePixel).
bool hasConverter(PixelFormat source, PixelFormat wanted) {
    switch (wanted) {
        case PixelFormat::RGBA8888:
            return source != PixelFormat::RGBA8888;
        case PixelFormat::RGB888:
            return source != PixelFormat::RGB888;
        case PixelFormat::RGB565:
        case PixelFormat::RGBA4444:
        case PixelFormat::RGB5A1:
            // Every one of the four sources can be packed into a 16-bit format.
            return true;
        case PixelFormat::A8:
            return source != PixelFormat::I8;  // no I8 -> A8 converter
        case PixelFormat::I8:
            return source != PixelFormat::I8;
        case PixelFormat::AI88:
            return source != PixelFormat::AI88;
        default:
            return false;
    }
}

// Byte formats are written directly and return; the 16-bit formats build a word and share the copy
// at the end.
void writePixel(unsigned char* out, PixelFormat source, PixelFormat wanted, const Pixel& p) {
    uint16_t word = 0;
    switch (wanted) {
        case PixelFormat::RGBA8888:
            out[0] = p.r, out[1] = p.g, out[2] = p.b, out[3] = p.a;
            return;
        case PixelFormat::RGB888:
            out[0] = p.r, out[1] = p.g, out[2] = p.b;
            return;
        case PixelFormat::A8:
            // RGB888 has no alpha: its luminance becomes the alpha.
            out[0] = static_cast<unsigned char>(source == PixelFormat::RGB888 ? p.l : p.a);
            return;
        case PixelFormat::I8:
            out[0] = static_cast<unsigned char>(p.l);
            return;
        case PixelFormat::AI88:
            out[0] = static_cast<unsigned char>(p.l), out[1] = static_cast<unsigned char>(p.a);
            return;
        case PixelFormat::RGB565:
            word = pack565(p.r, p.g, p.b);
            break;
        case PixelFormat::RGBA4444:
            // Alpha keeps its top 4 bits, and for 5551 at 362 its top bit, so alpha 128 or more is
            // opaque.
            word = pack4444(p.r, p.g, p.b, p.a >> 4);
            break;
        case PixelFormat::RGB5A1:
            word = pack5551(p.r, p.g, p.b, p.a >> 7);
            break;
        default:
            return;
    }
    // Copying the word writes it in native byte order and needs no alignment of out.
    std::memcpy(out, &word, 2);
}

}  // namespace

// The source buffer is filled in first, so every early return leaves the caller holding data.
PixelFormat convertDataToFormat(const unsigned char* data, size_t dataLen, PixelFormat sourceFormat,
                                PixelFormat wantedFormat, unsigned char** outData, size_t* outDataLen) {
    *outData = const_cast<unsigned char*>(data);
    *outDataLen = dataLen;
    if (wantedFormat == sourceFormat || wantedFormat == PixelFormat::AUTO) return sourceFormat;
    const bool convertible = sourceFormat == PixelFormat::RGBA8888 || sourceFormat == PixelFormat::RGB888 ||
        sourceFormat == PixelFormat::I8 || sourceFormat == PixelFormat::AI88;
    if (!convertible || !hasConverter(sourceFormat, wantedFormat)) return sourceFormat;

    const size_t inSize = static_cast<size_t>(bytesPerPixel(sourceFormat));
    const size_t outSize = static_cast<size_t>(bytesPerPixel(wantedFormat));
    // A trailing partial pixel is dropped: 10 bytes of RGB888 give 3 pixels and 6 bytes of RGB565.
    const size_t pixels = dataLen / inSize;
    // Asking for at least 1 byte keeps malloc away from a zero size, whose result may be null.
    auto* out = static_cast<unsigned char*>(std::malloc(pixels * outSize > 0 ? pixels * outSize : 1));
    // When allocation fails, the caller gets the source data and format back as if no converter
    // existed.
    if (out == nullptr) return sourceFormat;
    for (size_t i = 0; i < pixels; ++i) {
        writePixel(out + i * outSize, sourceFormat, wantedFormat, readPixel(data + i * inSize, sourceFormat));
    }
    *outData = out;
    *outDataLen = pixels * outSize;
    return wantedFormat;
}

// Mipmapped or compressed uploads always use 1. The row length is computed in 64 bits so bits
// times width cannot overflow. Examples: 24 bits at width 5 is 15 bytes, giving 1; at width 4 it
// is 12 bytes, giving 4.
int unpackAlignmentFor(int bitsPerPixel, int width, int levelCount, bool compressed) {
    if (levelCount != 1 || compressed) return 1;
    const int64_t rowBytes = static_cast<int64_t>(bitsPerPixel) * width / 8;
    if (rowBytes % 8 == 0) return 8;
    if (rowBytes % 4 == 0) return 4;
    if (rowBytes % 2 == 0) return 2;
    return 1;
}

}  // namespace dk
