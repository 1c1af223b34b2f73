#pragma once
// Cap insets of nine-patch pictures (".9.png"): the one-pixel border markers along the top row and
// the left column of a picture (or of a frame of a sheet) give where the stretchable middle starts
// and ends. Main thread only; the image is read only inside parseCapInset.

#include <string>

#include "engine/core/math/Rect.h"

namespace dk {

class Image;

class NinePatchImageParser {
public:
    NinePatchImageParser() = default;
    NinePatchImageParser(Image* image, const Rect& frameRect, bool rotated);
    virtual ~NinePatchImageParser() = default;

    // Whether the path names a nine-patch picture: longer than ".9.png" and ending in it exactly.
    static bool isNinePatchImage(const std::string& path);

    // The image is not retained; the frame is in pixels of the image, its size upright even when the
    // picture is stored turned.
    void setSpriteFrameInfo(Image* image, const Rect& frameRect, bool rotated);
    // The frame's cap insets in points. Zero when there is no image, the image is not 4 bytes per
    // pixel, or the frame reaches outside the image.
    Rect parseCapInset() const;

private:
    // (start, end) of the marked run along one border; end 0 when the run reaches the border's end.
    struct Span {
        int start = 0;
        int end = 0;
    };
    // Walks `length` pixels from pixel (x, y), `dx`/`dy` apart. False when a pixel of the walk lies
    // outside the image.
    bool scan(int x, int y, int dx, int dy, int length, Span& out) const;

    Image* _image = nullptr;
    Rect _imageFrame;
    bool _isRotated = false;
};

}  // namespace dk
