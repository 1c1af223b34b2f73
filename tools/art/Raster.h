#pragma once
// Rasterises one SVG file with librsvg/cairo into straight (not premultiplied) RGBA pixels.
#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

namespace dktools {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4, straight alpha, rows top to bottom

    uint8_t alphaAt(int x, int y) const { return rgba[(static_cast<size_t>(y) * width + x) * 4 + 3]; }
};

// Renders the SVG at `scale` times its intrinsic size (width/height attributes, in points).
// The intrinsic size must be whole points so that every scale gives whole pixels.
// On failure returns false and sets error.
bool rasterizeSvg(const std::string& path, double scale, Image& out, std::string& error);

// The SVG's intrinsic size in points; false with a reason when it has none.
bool svgSize(const std::string& path, double& width, double& height, std::string& error);

// Smallest rectangle holding every pixel with alpha > 0; false when the image is fully transparent.
bool opaqueBounds(const Image& img, int& x, int& y, int& w, int& h);

// Copies colour into fully transparent pixels from their opaque neighbours (a few passes), so
// bilinear filtering at frame edges blends towards the frame's own colour instead of black.
void bleedColour(Image& img, int passes);

// Writes the image as a PNG (straight alpha) through cairo; false on failure.
bool writePng(const Image& img, const std::string& path);
// Encodes the image as a PNG in memory.
bool encodePng(const Image& img, std::vector<uint8_t>& out);

// A new cairo image surface (premultiplied ARGB32) holding the image; the caller destroys it.
cairo_surface_t* toCairoSurface(const Image& img);

// Encodes the image as WebP: lossless (colour under transparent pixels kept) or lossy at the
// given quality with lossless alpha. False on failure.
bool encodeWebp(const Image& img, bool lossless, float quality, std::vector<uint8_t>& out);

}  // namespace dktools
