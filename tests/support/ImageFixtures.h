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
};
Bytes makePng(const PngSpec& spec);
Bytes makeJpeg(int width, int height, bool grey, const Bytes& pixels);
Bytes makeWebp(int width, int height, bool alpha, const Bytes& pixels);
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
