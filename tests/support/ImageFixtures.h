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
// Progressive and in colour in libjpeg's own progression (10 scans), every component at full
// resolution unless `subsampled` (the colour halved both ways, libjpeg's default): at full resolution,
// the most coefficients a decoder keeps for a picture of that size.
Bytes makeProgressiveJpeg(int width, int height, const Bytes& rgb, bool subsampled = false);
// The colour file makeJpeg (sequential) or makeProgressiveJpeg (progressive) writes, arithmetic-coded.
Bytes makeArithmeticJpeg(int width, int height, const Bytes& rgb, bool progressive);
// One busy picture as a sequential and as a progressive file, each Huffman- and arithmetic-coded.
struct JpegCodings {
    const char* name;
    Bytes huffman;
    Bytes arithmetic;
};
std::vector<JpegCodings> huffmanAndArithmeticJpegs(int width, int height);
// One scan of a colour JPEG written from a script: the components it codes (0 Y, 1 Cb, 2 Cr), its
// first and last coefficient and their bit positions (sequential scans: 0 to 63, no bit positions).
struct ColourJpegScan {
    std::vector<int> components;
    int ss, se, ah, al;
};
// width x height RGB pixels written by libjpeg in these scans, every component at full resolution.
Bytes scriptedJpeg(int width, int height, const Bytes& rgb, bool progressive, const std::vector<ColourJpegScan>& scans);
// The file with its scan `index` (from 0) sent `times` times more right after it; empty if it has no
// such scan. A first scan (or a sequential one) sent again codes the same coefficients again: the
// picture is unchanged, and libjpeg's decoder takes it without a warning.
Bytes repeatScan(const Bytes& jpeg, size_t index, int times);
// RGB pixels of gradients and noise: every block of every component has detail to code.
Bytes busyRgb(int width, int height);
// A colour JPEG of one grey, 120 in every channel, and whether a reader of pictures up to a given size
// takes it.
struct JpegScanWorkCase {
    std::string name;
    Bytes file;
    int width, height;
    bool read;
};
// For a reader of pictures up to `pixelsMax` pixels (a square of a side divisible by 64): colour files
// of 1024 x 768 as encoders write them (libjpeg's progression, with the colour at full resolution or
// halved; one sequential scan; a sequential scan a component), and progressive files, every component
// at full resolution, that send their DC first scan again as many times as the bound on their scans'
// work (JpegScanWork) takes, and once more: at 3/8 of the largest side, under a hundred scans.
std::vector<JpegScanWorkCase> jpegScanWorkCases(int64_t pixelsMax);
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
