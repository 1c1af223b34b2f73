#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/base/MallocPtr.h"
#include "engine/core/base/Ref.h"
#include "engine/renderer/PixelFormat.h"

namespace dk {

// Decoded pixels of one image file, ready to become a texture. Recognises the format from the first
// bytes (after unwrapping DKZ or gzip), decodes PNG, JPEG and WebP through their libraries, reads PVR,
// PKM, DDS, KTX and TGA itself, and expands block formats the GPU cannot sample in software.
// Every header field is checked against the data, and the declared size against PIXELS_MAX, before
// anything is allocated.
class Image : public Ref {
public:
    enum class Format : int32_t {
        JPG = 0,
        PNG = 1,
        TIFF = 2,
        WEBP = 3,
        PVR = 4,
        ETC = 5,
        S3TC = 6,
        ATITC = 7,
        TGA = 8,
        RAW_DATA = 9,
        UNRECOGNIZED = 10,
    };

    static constexpr int MIPMAP_MAX = 16;
    // The most pixels a picture may declare, asked of its header before anything its size is allocated:
    // the largest sheet the art tools pack (the game's largest picture is a little smaller), which
    // pictures from outside are held to as well.
    static constexpr int64_t PIXELS_MAX = int64_t{4096} * 4096;

    Image();
    ~Image() override;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // The path goes through the search paths first, then as initWithFullPath.
    bool initWithImageFile(const std::string& path);
    // The path is taken as full (no search-path look-up); safe on the texture loader thread.
    bool initWithFullPath(const std::string& fullPath);
    // The bytes stay the caller's.
    bool initWithImageData(const unsigned char* data, int64_t dataLen);
    // RGBA8888 pixels of width x height; dataLen must cover them.
    bool initWithRawData(const unsigned char* data, int64_t dataLen, int width, int height, int bitsPerComponent,
                         bool preMultiplied = false);

    // Decoded pixels (or compressed blocks), owned by the image: valid while it lives.
    unsigned char* getData() const { return _data; }
    int64_t getDataLen() const { return _dataLen; }
    Format getFileType() const { return _fileType; }
    PixelFormat getRenderFormat() const { return _renderFormat; }
    // In pixels.
    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    int getNumberOfMipmaps() const { return _numberOfMipmaps; }
    // Owned by the image: getNumberOfMipmaps() entries.
    const MipmapInfo* getMipmaps() const { return _mipmaps; }
    bool hasPremultipliedAlpha() const { return _hasPremultipliedAlpha; }
    const std::string& getFilePath() const { return _filePath; }
    // Bits per pixel of the render format in the pixel-format table; 0 for formats outside it.
    int getBitsPerPixel() const;

    // Whether PVR version 2 images carry premultiplied alpha (the format cannot say so itself).
    static void setPVRAlphaPremultiplied(bool premultiplied);

    // The format the first bytes of data announce.
    static Format detectFormat(const unsigned char* data, int64_t dataLen);

    // What a texture file holds, read from its header alone.
    struct TextureHeader {
        int width = 0;
        int height = 0;
        PixelFormat format = PixelFormat::NONE;
        bool premultipliedAlpha = false;
    };
    // The header of an uncompressed single-level PVR version 3 texture, bare or in a plain DKZ container
    // packed with zstd, without unpacking its pixels; false for any other data or a header that does
    // not describe all the bytes that follow it.
    static bool readTextureHeader(const unsigned char* data, size_t dataLen, TextureHeader& out);
    static bool readTextureHeaderOfFile(const std::string& fullPath, TextureHeader& out);

    // Bytes of pixels (or blocks) all images of the process have decoded so far, on any thread.
    static uint64_t getDecodedBytesTotal();

private:
    bool decode(const unsigned char* data, size_t dataLen);
    bool initWithPngData(const unsigned char* data, size_t dataLen);
    bool initWithJpgData(const unsigned char* data, size_t dataLen);
    bool initWithWebpData(const unsigned char* data, size_t dataLen);
    bool initWithPVRData(const unsigned char* data, size_t dataLen);
    bool initWithPVRv2Data(const unsigned char* data, size_t dataLen);
    bool initWithPVRv3Data(const unsigned char* data, size_t dataLen);
    bool initWithETCData(const unsigned char* data, size_t dataLen);
    bool initWithS3TCData(const unsigned char* data, size_t dataLen);
    bool initWithATITCData(const unsigned char* data, size_t dataLen);
    bool initWithTGAData(const unsigned char* data, size_t dataLen);
    void premultiplyAlpha();
    void releaseData();
    // A malloc'ed payload of `bytes` that _data then points at; null (and _data null) when out of memory.
    unsigned char* allocatePayload(size_t bytes);

    unsigned char* _data = nullptr;  // the payload, or the first level when the levels are unpacked
    MallocPtr<unsigned char> _payload;
    // While a decoder runs: the buffer a container was unpacked into, which the decoder may keep.
    MallocPtr<unsigned char> _unpackedInput;
    int64_t _dataLen = 0;
    int _width = 0;
    int _height = 0;
    bool _unpacked = false;
    Format _fileType = Format::UNRECOGNIZED;
    PixelFormat _renderFormat = PixelFormat::NONE;
    MipmapInfo _mipmaps[MIPMAP_MAX];
    std::unique_ptr<unsigned char[]> _levelBuffers[MIPMAP_MAX];  // the levels decoded in software
    int _numberOfMipmaps = 0;
    bool _hasPremultipliedAlpha = false;
    std::string _filePath;
};

}  // namespace dk
