/*
 * Reads the cap insets of a nine-patch picture from the marker pixels of its image. A parser holds
 * an image and the frame of one sprite inside it, given at construction or again through
 * setSpriteFrameInfo. parseCapInset scans the frame's first row and first column with scan, builds
 * the inset rectangle from the marked spans and divides it by the content scale factor. An empty
 * Rect comes back whenever the image, its format or the frame cannot be read.
 */
#include "engine/renderer/images/NinePatchImageParser.h"

#include <cstdint>

#include "engine/core/Director.h"
#include "engine/core/base/Log.h"
#include "engine/renderer/images/Image.h"

namespace dk {

namespace {
// Far beyond any texture size, and small enough that sums of two pixel values stay inside int.
constexpr float kPixelLimit = 1 << 28;
}  // namespace

NinePatchImageParser::NinePatchImageParser(Image* image, const Rect& frameRect, bool rotated)
    : _image(image), _imageFrame(frameRect), _isRotated(rotated) {}

// True only for paths ending in .9.png with at least one character before the suffix, so the bare
// suffix does not count.
bool NinePatchImageParser::isNinePatchImage(const std::string& path) {
    static const std::string kSuffix = ".9.png";
    return path.size() > kSuffix.size() && path.compare(path.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0;
}

void NinePatchImageParser::setSpriteFrameInfo(Image* image, const Rect& frameRect, bool rotated) {
    _image = image;
    _imageFrame = frameRect;
    _isRotated = rotated;
}

// Walks length pixels from (x, y) by steps of (dx, dy), reading byte 3 of each 4-byte pixel as
// alpha. start is the last change to a non-zero alpha and end is the first change to zero, where
// the walk stops: alphas 0,0,255,255,0 give start 2, end 4. Returns false only when the first or
// last pixel lies outside the image.
bool NinePatchImageParser::scan(int x, int y, int dx, int dy, int length, Span& out) const {
    out = Span{};
    if (length <= 0) return true;
    const int width = _image->getWidth();
    const int height = _image->getHeight();
    // Checking both ends is enough, because a straight walk between two in-bounds pixels stays in
    // bounds.
    const int lastX = x + dx * (length - 1);
    const int lastY = y + dy * (length - 1);
    if (x < 0 || y < 0 || x >= width || y >= height || lastX < 0 || lastY < 0 || lastX >= width || lastY >= height)
        return false;

    const unsigned char* pixels = _image->getData();
    auto alphaAt = [&](int i) {
        const std::int64_t px = x + static_cast<std::int64_t>(dx) * i;
        const std::int64_t py = y + static_cast<std::int64_t>(dy) * i;
        return pixels[(py * width + px) * 4 + 3];
    };
    // Comparing with the first pixel means a run already opaque at index 0 sets no start.
    unsigned char previous = alphaAt(0);
    for (int i = 0; i < length; ++i) {
        const unsigned char alpha = alphaAt(i);
        if (alpha != previous) {
            if (alpha == 0) {
                out.end = i;
                return true;
            }
            out.start = i;
        }
        previous = alpha;
    }
    return true;
}

Rect NinePatchImageParser::parseCapInset() const {
    if (!_image || !_image->getData()) return Rect();
    const PixelFormat format = _image->getRenderFormat();
    const std::int64_t width = _image->getWidth();
    const std::int64_t height = _image->getHeight();
    // The 4-byte stride and alpha offset used by scan hold only for these two formats, and the
    // length check keeps every in-bounds read inside the data.
    if ((format != PixelFormat::RGBA8888 && format != PixelFormat::BGRA8888) || width <= 0 || height <= 0 ||
        _image->getDataLen() < width * height * 4)
        return Rect();

    // Frame values index pixels truncated; values no image can hold (NaN included) are refused
    // before they are converted.
    const float values[4] = {_imageFrame.origin.x, _imageFrame.origin.y, _imageFrame.size.width,
                             _imageFrame.size.height};
    for (float value : values) {
        if (!(value > -kPixelLimit && value < kPixelLimit)) {
            log("NinePatchImageParser: frame value %g outside any image", double(value));
            return Rect();
        }
    }
    const int fx = static_cast<int>(values[0]);
    const int fy = static_cast<int>(values[1]);
    const int fw = static_cast<int>(values[2]);
    const int fh = static_cast<int>(values[3]);

    // A turned picture lies on its side: its upright height runs along the image's rows, and its left
    // border is the column frame-height - 1 pixels to the right.
    Span h;
    Span v;
    const bool inside = _isRotated ? scan(fx, fy, 1, 0, fh, h) && scan(fx + fh - 1, fy, 0, 1, fw, v)
                                   : scan(fx, fy, 1, 0, fw, h) && scan(fx, fy, 0, 1, fh, v);
    if (!inside) {
        log("NinePatchImageParser: frame (%d, %d, %d, %d) reaches outside the %lldx%lld image", fx, fy, fw, fh,
            static_cast<long long>(width), static_cast<long long>(height));
        return Rect();
    }

    // Unrotated example: a top row marked from 3 to 8 and a left column from 2 to 6 give insets
    // (3, 2, 5, 4).
    Rect insets = _isRotated ? Rect(float(v.end), float(fh - h.end), float(v.end - v.start), float(h.end - h.start))
                             : Rect(float(h.start), float(v.start), float(h.end - h.start), float(v.end - v.start));
    // With a scale of 2 an inset origin of 3 becomes 1.5; a factor of zero or below leaves the
    // insets in pixels.
    const float scale = Director::getInstance()->getContentScaleFactor();
    if (scale > 0.0f) {
        insets.origin.x /= scale;
        insets.origin.y /= scale;
        insets.size.width /= scale;
        insets.size.height /= scale;
    }
    return insets;
}

}  // namespace dk
