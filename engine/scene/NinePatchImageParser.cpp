/*
 * Tells nine-patch paths apart by their ".9.png" suffix, and stores the image, frame and rotation
 * passed to setSpriteFrameInfo.
 */
#include "engine/scene/NinePatchImageParser.h"

namespace dk {

bool NinePatchImageParser::isNinePatchImage(const std::string& path) {
    static const std::string kSuffix = ".9.png";
    // "a.9.png" matches; ".9.png" alone does not, because the path must be longer than the suffix.
    return path.size() > kSuffix.size() && path.compare(path.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0;
}

void NinePatchImageParser::setSpriteFrameInfo(Image* image, const Rect& frameRect, bool rotated) {
    _image = image;
    _imageFrame = frameRect;
    _isRotated = rotated;
}

Rect NinePatchImageParser::parseCapInset() const { return Rect(); }

}  // namespace dk
