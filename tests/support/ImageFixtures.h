#pragma once

// Builders of small image files in every format the image reader knows, for the image tests.
#include <cstdint>
#include <string>
#include <vector>

namespace dk::test {

using Bytes = std::vector<uint8_t>;

struct PngSpec {
    int width = 2;
    int height = 2;
    int colorType = 6;  // PNG_COLOR_TYPE_RGBA
    int bitDepth = 8;
    Bytes pixels;  // rows packed as libpng expects them for the colour type and depth
    Bytes palette;  // RGB triples, palette images only
    Bytes transparency;  // tRNS alphas, palette images only
    bool interlaced = false;  // Adam7
};
Bytes makePng(const PngSpec& spec);
Bytes makeJpeg(int width, int height, bool grey, const Bytes& pixels);
// Progressive and in colour, every component at full resolution: the most coefficients a decoder
// keeps for a picture of that size.
Bytes makeProgressiveJpeg(int width, int height, const Bytes& rgb);
Bytes makeWebp(int width, int height, bool alpha, const Bytes& pixels);
// A progressive JPEG (three components) declaring width x height that stops a few bytes into its
// first scan: a whole header and next to no picture.
Bytes progressiveJpegHeader(int width, int height);
// One scan of a progressive JPEG: the coefficients it covers (0 the DC one) and their bit positions.
struct JpegScan {
    int ss, se;  // first and last coefficient
    int ah, al;  // 0 or the earlier scan's al; the bits below al are left for later scans
};
// A grey progressive JPEG of width x height mid-grey pixels sent in these scans, every coefficient
// zero: a DC scan codes one bit a block, an AC scan a few bytes whatever the size (end-of-band runs).
Bytes greyProgressiveJpeg(int width, int height, const std::vector<JpegScan>& scans);
// The scans of a picture whose every AC coefficient arrives in two steps, then `repeats` copies of the
// last refinement: each copy refines what is already whole (a bogus progression), 17 bytes of data
// and 10 of header for a 4096 x 4096 picture.
std::vector<JpegScan> repeatedRefinementScans(int repeats);
// A grey width x height PNG whose compressed stream goes on with `surplusMiB` MiB of zeros after its
// last row, about a thousandth of that on disk. With `cut`, the file stops halfway through the surplus
// (no end of the stream, no IEND): whole up to its last row and broken after it.
Bytes surplusPng(int width, int height, size_t surplusMiB, bool cut = false);
// A whole lossless WebP of width x height pixels of opaque black, written bit by bit: every pixel
// takes no bits, so the file has the same few dozen bytes whatever size it declares.
Bytes oneColourLosslessWebp(int width, int height);
Bytes gzipped(const Bytes& data);
// Standard base64 (RFC 4648 alphabet, "=" padding); the engine itself only decodes.
std::string base64(const Bytes& in);
Bytes dkzWrapped(const Bytes& data);

void putLE32(Bytes& b, size_t at, uint32_t v);
// PVR version 3 header (52 bytes) with no metadata.
Bytes pvr3Header(uint64_t format, int width, int height, int mipmaps, uint32_t flags = 0, uint32_t metadata = 0);
// PVR version 2 header (52 bytes).
Bytes pvr2Header(uint32_t formatCode, int width, int height, uint32_t dataLength);
Bytes ddsHeader(const char* fourCC, int width, int height, int mipmaps);
Bytes ktxHeader(uint32_t internalFormat, int width, int height, int mipmaps, uint32_t keyValueBytes = 0);
Bytes pkmFile(int width, int height, int encodedWidth, int encodedHeight, size_t blockBytes);

}  // namespace dk::test
