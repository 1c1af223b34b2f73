#pragma once
// GL texture object. Placeholder: the process-wide default format for images with alpha and the
// names drawers read; texture creation arrives with the full class.

#include <GLES2/gl2.h>

#include "engine/core/Ref.h"
#include "engine/renderer/PixelFormat.h"

namespace dk {

class Texture2D : public Ref {
public:
    using PixelFormat = ::dk::PixelFormat;

    static void setDefaultAlphaPixelFormat(PixelFormat format);
    static PixelFormat getDefaultAlphaPixelFormat();

    // No GL texture exists yet: both names are 0.
    GLuint getGLName() const { return 0; }
    GLuint getAlphaTextureName() const { return 0; }

private:
    static PixelFormat s_defaultAlphaPixelFormat;
};

}  // namespace dk
