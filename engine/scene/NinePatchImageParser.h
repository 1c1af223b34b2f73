#pragma once
// Cap insets of nine-patch pictures (".9.png"). Placeholder: the border markers are not read yet, so
// every picture has no insets.

#include <string>

#include "engine/core/math/Rect.h"

namespace dk {

class Image;

class NinePatchImageParser {
public:
    virtual ~NinePatchImageParser() = default;

    // Whether the path names a nine-patch picture: longer than ".9.png" and ending in it exactly.
    static bool isNinePatchImage(const std::string& path);

    void setSpriteFrameInfo(Image* image, const Rect& frameRect, bool rotated);
    // The frame's cap insets in points.
    Rect parseCapInset() const;

private:
    Image* _image = nullptr;
    Rect _imageFrame;
    bool _isRotated = false;
};

}  // namespace dk
