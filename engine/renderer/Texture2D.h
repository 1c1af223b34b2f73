#pragma once
// GL texture object. Placeholder: the process-wide default format for images with alpha, the GL
// name and the alpha companion; only RGBA8888 pixels can be uploaded until the full class arrives.

#include <GLES2/gl2.h>

#include <cstdint>

#include "engine/core/Ref.h"
#include "engine/core/math/Size.h"
#include "engine/renderer/PixelFormat.h"

namespace dk {

class Texture2D : public Ref {
public:
    using PixelFormat = ::dk::PixelFormat;

    Texture2D() = default;
    ~Texture2D() override;
    Texture2D(const Texture2D&) = delete;
    Texture2D& operator=(const Texture2D&) = delete;

    static void setDefaultAlphaPixelFormat(PixelFormat format);
    static PixelFormat getDefaultAlphaPixelFormat();

    // One level of pixels; false for anything but RGBA8888 here.
    bool initWithData(const void* data, int64_t dataLen, PixelFormat pixelFormat, int pixelsWide, int pixelsHigh,
                      const Size& contentSize);

    GLuint getGLName() const { return _name; }

    // Kept (retained) as the texture's separate alpha; null does nothing.
    void setAlphaTexture(Texture2D* alphaTexture);
    Texture2D* getAlphaTexture() const { return _alphaTexture; }
    // The companion's GL name, 0 without one.
    GLuint getAlphaTextureName() const;

private:
    GLuint _name = 0;
    Texture2D* _alphaTexture = nullptr;

    static PixelFormat s_defaultAlphaPixelFormat;
};

}  // namespace dk
