#pragma once
// GL texture object. Placeholder: the process-wide default format for images with alpha; texture
// creation arrives with the full class.

#include "engine/core/Ref.h"
#include "engine/renderer/PixelFormat.h"

namespace dk {

class Texture2D : public Ref {
public:
    using PixelFormat = ::dk::PixelFormat;

    static void setDefaultAlphaPixelFormat(PixelFormat format);
    static PixelFormat getDefaultAlphaPixelFormat();

private:
    static PixelFormat s_defaultAlphaPixelFormat;
};

}  // namespace dk
