#pragma once

#include <cstdint>
#include <map>

namespace dk {

// Pixel formats of textures and images (Texture2D::PixelFormat names the same type).
enum class PixelFormat : int32_t {
    NONE = -1,
    AUTO = 0,
    BGRA8888 = 1,
    RGBA8888 = 2,
    RGB888 = 3,
    RGB565 = 4,
    A8 = 5,
    I8 = 6,
    AI88 = 7,
    RGBA4444 = 8,
    RGB5A1 = 9,
    PVRTC4 = 10,
    PVRTC4A = 11,
    PVRTC2 = 12,
    PVRTC2A = 13,
    ETC = 14,
    S3TC_DXT1 = 15,
    S3TC_DXT3 = 16,
    S3TC_DXT5 = 17,
    ATC_RGB = 18,
    ATC_EXPLICIT_ALPHA = 19,
    ATC_INTERPOLATED_ALPHA = 20,
};

// How a pixel format reaches GL.
struct PixelFormatInfo {
    uint32_t internalFormat;
    uint32_t format;
    uint32_t type;
    int32_t bpp;
    bool compressed;
    bool alpha;
};

using PixelFormatInfoMap = std::map<PixelFormat, PixelFormatInfo>;

// The formats the upload path knows (BGRA8888 to PVRTC2A); block formats without an entry never
// become textures as they are.
const PixelFormatInfoMap& getPixelFormatInfoMap();

// One level of pixel data, largest first.
struct MipmapInfo {
    unsigned char* address = nullptr;
    int len = 0;
};

}  // namespace dk
