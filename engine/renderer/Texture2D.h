#pragma once
// GL texture object. Placeholder: the process-wide default format for images with alpha; texture
// creation arrives with the full class.

#include <GLES2/gl2.h>

#include "engine/core/Ref.h"
#include "engine/core/math/Size.h"
#include "engine/renderer/PixelFormat.h"

namespace dk {

class Texture2D : public Ref {
public:
    using PixelFormat = ::dk::PixelFormat;

    static void setDefaultAlphaPixelFormat(PixelFormat format);
    static PixelFormat getDefaultAlphaPixelFormat();

    // Getters particle systems read; the placeholder never holds an upload.
    GLuint getGLName() const { return 0; }
    int getPixelsWide() const { return 0; }
    int getPixelsHigh() const { return 0; }
    Size getContentSize() const { return Size(); }
    bool hasPremultipliedAlpha() const { return false; }

private:
    static PixelFormat s_defaultAlphaPixelFormat;
};

}  // namespace dk
