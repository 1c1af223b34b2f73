#pragma once
// One OpenGL ES 2.0 texture object: uploads decoded images, raw pixels and rendered text (converting
// pixel formats in software on the way), and keeps what sprites and widgets ask of it afterwards:
// size in pixels and points, premultiplied alpha, mipmaps, filtering, an alpha companion texture
// and nine-patch cap insets. Main (GL) thread only.

#include <GLES2/gl2.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/core/base/Ref.h"
#include "engine/core/base/RefPtr.h"
#include "engine/core/base/TextDefinition.h"
#include "engine/core/math/Rect.h"
#include "engine/core/math/Size.h"
#include "engine/renderer/PixelFormat.h"

namespace dk {

class GLProgram;
class Image;
class SpriteFrame;

class Texture2D : public Ref {
public:
    using PixelFormat = ::dk::PixelFormat;
    using PixelFormatInfo = ::dk::PixelFormatInfo;
    using PixelFormatInfoMap = ::dk::PixelFormatInfoMap;

    // The texture's own cap insets and those of the sprite frames cut from it.
    struct NinePatchInfo {
        Rect capInsetSize;
        std::unordered_map<SpriteFrame*, Rect> capInsetMap;
        NinePatchInfo() { capInsetMap.max_load_factor(1.0f); }
    };

    // GL (engine) thread only.
    Texture2D();
    ~Texture2D() override;
    Texture2D(const Texture2D&) = delete;
    Texture2D& operator=(const Texture2D&) = delete;

    virtual std::string getDescription() const;

    // The one upload path: levels largest first, each level's len bytes at its address (a null
    // address leaves the level's pixels undefined). False for no level, a format outside the table,
    // a size of 0 or less, a level shorter than its pixels, or a GL error after a level's upload.
    bool initWithMipmaps(const MipmapInfo* mipmaps, int mipmapsNum, PixelFormat pixelFormat, int pixelsWide,
                         int pixelsHigh);
    // One level; the content size always comes from the pixel size.
    bool initWithData(const void* data, int64_t dataLen, PixelFormat pixelFormat, int pixelsWide, int pixelsHigh,
                      const Size& contentSize);
    // The image in the default alpha pixel format, or in the given one (AUTO and NONE keep the
    // image's own). Images with mipmaps always keep their own format.
    bool initWithImage(Image* image);
    bool initWithImage(Image* image, PixelFormat format);
    // A texture whose pixels stay in the image file until its GL name is first asked for, that is
    // until something draws with it: size, format and alpha are known now (from the file's header), so
    // sprites are laid out on it at once. The decoded image must have that size and format, or the
    // texture stays without pixels (which is logged).
    void initOnFirstUse(const std::string& fullPath, int pixelsWide, int pixelsHigh, PixelFormat format,
                        bool premultipliedAlpha);

    // The text rendered by the platform's text drawing.
    bool initWithString(const char* text, const FontDefinition& textDefinition);
    // Replaces a rectangle of level 0 with pixels in the texture's own format.
    bool updateWithData(const void* data, int offsetX, int offsetY, int width, int height);

    // Nearest filtering; a texture without a GL name applies it at its next upload.
    void setAliasTexParameters();
    // Linear filtering (the default).
    void setLinearFilter();
    bool isAntialiased() const { return _antialiasEnabled; }

    PixelFormat getPixelFormat() const { return _pixelFormat; }
    int getPixelsWide() const { return _pixelsWide; }
    int getPixelsHigh() const { return _pixelsHigh; }
    // The GL name; a texture made with initOnFirstUse uploads its pixels first (once, on the GL thread).
    GLuint getGLName() const {
        if (_loadPending) loadPending();
        return _name;
    }
    // Whether the pixels of initOnFirstUse are still in their file.
    bool isLoadPending() const { return _loadPending; }
    // Size of the image in pixels; the GL texture (pixelsWide x pixelsHigh) may be larger.
    const Size& getContentSizeInPixels() const { return _contentSize; }
    // The size in points: pixels divided by the director's content scale factor.
    Size getContentSize() const;
    // Fraction of the GL texture the image covers, 0 to 1.
    float getMaxS() const { return _maxS; }
    float getMaxT() const { return _maxT; }
    bool hasPremultipliedAlpha() const { return _hasPremultipliedAlpha; }
    bool hasMipmaps() const { return _hasMipmaps; }
    const std::string& getPath() const { return _filePath; }

    // Bits per pixel of the texture's own format; 0 before the first upload.
    int getBitsPerPixelForFormat() const;
    static int getBitsPerPixelForFormat(PixelFormat format);
    // Bytes of pixels every texture of the process has handed to GL so far.
    static uint64_t getUploadedBytesTotal();
    static const PixelFormatInfoMap& getPixelFormatInfoMap();

    static void setDefaultAlphaPixelFormat(PixelFormat format);
    static PixelFormat getDefaultAlphaPixelFormat();

    // A separate texture holding this one's alpha (ETC1 images); marks the colour premultiplied.
    void setAlphaTexture(Texture2D* alphaTexture);
    // Retained by this texture; borrowed by the caller; null for most textures.
    Texture2D* getAlphaTexture() const { return _alphaTexture; }
    GLuint getAlphaTextureName() const;

    // A null frame sets the texture's own insets.
    void addSpriteFrameCapInset(SpriteFrame* spriteFrame, const Rect& capInsets);
    bool hasNinePatchInfo() const { return _ninePatchInfo != nullptr; }
    // The frame's insets, or the texture's own for a null or unknown frame. Ask hasNinePatchInfo first.
    Rect getNinePatchInsets(SpriteFrame* spriteFrame) const;

    // Retained; the getter's pointer is borrowed.
    void setGLProgram(GLProgram* program);
    GLProgram* getGLProgram() const { return _shaderProgram; }

private:
    void loadPending() const;

    // Set by initOnFirstUse until the pixels are read (or failed to be).
    mutable bool _loadPending = false;
    PixelFormat _pixelFormat = PixelFormat::AUTO;
    int _pixelsWide = 0;
    int _pixelsHigh = 0;
    GLuint _name = 0;
    float _maxS = 0.0f;
    float _maxT = 0.0f;
    Size _contentSize;
    bool _hasPremultipliedAlpha = false;
    bool _hasMipmaps = false;
    RefPtr<GLProgram> _shaderProgram;
    bool _antialiasEnabled = true;
    std::unique_ptr<NinePatchInfo> _ninePatchInfo;
    std::string _filePath;
    RefPtr<Texture2D> _alphaTexture;

    static PixelFormat s_defaultAlphaPixelFormat;
};

}  // namespace dk
