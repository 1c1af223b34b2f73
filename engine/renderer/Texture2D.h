#pragma once
// GL texture object. Placeholder: the process-wide default format for images with alpha; texture
// creation arrives with the full class.

#include <GLES2/gl2.h>

#include "engine/core/Ref.h"
#include "engine/core/math/Rect.h"
#include "engine/core/math/Size.h"
#include "engine/renderer/PixelFormat.h"

namespace dk {

class Texture2D : public Ref {
public:
    using PixelFormat = ::dk::PixelFormat;

    static void setDefaultAlphaPixelFormat(PixelFormat format);
    static PixelFormat getDefaultAlphaPixelFormat();

    // Declarations the sprites call; a stand-in texture has no GL object and no size.
    int getPixelsWide() const { return 0; }
    int getPixelsHigh() const { return 0; }
    GLuint getGLName() const { return 0; }
    Size getContentSize() const { return Size(); }
    const Size& getContentSizeInPixels() const { return _contentSize; }
    bool hasPremultipliedAlpha() const { return false; }
    void addSpriteFrameCapInset(class SpriteFrame* /*frame*/, const Rect& /*capInsets*/) { _hasNinePatchInfo = true; }
    bool hasNinePatchInfo() const { return _hasNinePatchInfo; }

private:
    static PixelFormat s_defaultAlphaPixelFormat;
    Size _contentSize;
    bool _hasNinePatchInfo = false;
};

}  // namespace dk
