#pragma once
// Stand-in: reads no markers and finds no cap insets. The real parser scans the one-pixel marker
// border of ".9.png" pictures.
#include <string>

#include "engine/core/math/Rect.h"

namespace dk {

class Image;

class NinePatchImageParser {
public:
    NinePatchImageParser() = default;
    NinePatchImageParser(Image* image, const Rect& frameRect, bool rotated)
        : _image(image), _frameRect(frameRect), _isRotated(rotated) {}
    virtual ~NinePatchImageParser() = default;

    void setSpriteFrameInfo(Image* image, const Rect& frameRect, bool rotated) {
        _image = image;
        _frameRect = frameRect;
        _isRotated = rotated;
    }
    Rect parseCapInset() const { return Rect(); }

    static bool isNinePatchImage(const std::string& path) {
        return path.size() > 6 && path.compare(path.size() - 6, 6, ".9.png") == 0;
    }

private:
    Image* _image = nullptr;
    Rect _frameRect;
    bool _isRotated = false;
};

}  // namespace dk
