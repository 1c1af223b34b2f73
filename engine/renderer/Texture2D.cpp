/*
 * Creates and uploads GL textures. Every init path, from raw data, an Image or rendered text, ends
 * in initWithMipmaps. That method checks level sizes, replaces any earlier GL texture, sets
 * filters from _antialiasEnabled, uploads each level and then records size and format.
 * initOnFirstUse only records what a file is announced to hold, and loadPending decodes it later
 * and accepts it only if it matches. Format conversion goes through convertDataToFormat, and
 * ConvertedPixels frees any buffer it makes. A file-wide counter adds up the bytes uploaded.
 */
#include "engine/renderer/Texture2D.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "engine/core/Configuration.h"
#include "engine/core/Director.h"
#include "engine/core/base/Data.h"
#include "engine/core/base/Log.h"
#include "engine/platform/Device.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/images/Image.h"
#include "engine/renderer/images/PixelFormatConversion.h"

namespace dk {

namespace {

// Null for a format missing from the table; every caller here treats that as failure.
const PixelFormatInfo* formatInfo(PixelFormat format) {
    const auto& table = getPixelFormatInfoMap();
    const auto it = table.find(format);
    return it == table.end() ? nullptr : &it->second;
}

// With no Configuration, every compressed format is refused.
bool anyCompressedTextureSupport() {
    const Configuration* configuration = Configuration::getInstance();
    return configuration != nullptr &&
        (configuration->supportsPVRTC() || configuration->supportsETC() || configuration->supportsS3TC() ||
         configuration->supportsATITC());
}

// Without a director the scale is 1, so content size equals pixel size.
float contentScaleFactor() {
    const Director* director = Director::getInstance();
    return director != nullptr ? director->getContentScaleFactor() : 1.0f;
}

// Frees a converted buffer on every way out, never the caller's own pixels.
struct ConvertedPixels {
    // source is the caller's pixels; data is what conversion produced, or source itself when it
    // made no new buffer.
    const unsigned char* source;
    unsigned char* data = nullptr;
    ~ConvertedPixels() {
        // std::free does nothing on null, so a conversion that left data null is freed harmlessly.
        if (data != source) std::free(data);
    }
};

}  // namespace

// AUTO makes initWithImage(image) keep the image's own format, and makes initWithString keep
// RGBA8888.
Texture2D::PixelFormat Texture2D::s_defaultAlphaPixelFormat = Texture2D::PixelFormat::AUTO;

namespace {
// Main thread only, like every upload.
uint64_t s_uploadedBytes = 0;
}  // namespace

uint64_t Texture2D::getUploadedBytesTotal() { return s_uploadedBytes; }

Texture2D::Texture2D() = default;

Texture2D::~Texture2D() {
    if (_name != 0) GLStateCache::deleteTexture(_name);
}

std::string Texture2D::getDescription() const {
    char text[160];
    std::snprintf(text, sizeof text, "<Texture2D | Name = %u | Dimensions = %ld x %ld | Coordinates = (%.2f, %.2f)>",
                  static_cast<unsigned>(_name), static_cast<long>(_pixelsWide), static_cast<long>(_pixelsHigh),
                  static_cast<double>(_maxS), static_cast<double>(_maxT));
    return text;
}

bool Texture2D::initWithMipmaps(const MipmapInfo* mipmaps, int mipmapsNum, PixelFormat pixelFormat, int pixelsWide,
                                int pixelsHigh) {
    // Pixels given now replace any still waiting in a file.
    _loadPending = false;
    if (mipmaps == nullptr || mipmapsNum < 1) return false;
    const PixelFormatInfo* info = formatInfo(pixelFormat);
    if (info == nullptr) return false;
    if (info->compressed && !anyCompressedTextureSupport()) return false;
    // GL reads every pixel of a level from its address: a level shorter than that would be read past
    // its end.
    if (pixelsWide <= 0 || pixelsHigh <= 0) return false;
    if (!info->compressed) {
        int w = pixelsWide, h = pixelsHigh;
        for (int i = 0; i < mipmapsNum; ++i) {
            // Computed in 64 bits. Example: 256 x 256 at 32 bpp needs 262144 bytes, and the next
            // level, 128 x 128, needs 65536. A level with a null address is exempt, since GL then
            // only allocates its storage.
            const int64_t needed = static_cast<int64_t>(w) * h * info->bpp / 8;
            if (mipmaps[i].address != nullptr && mipmaps[i].len < needed) return false;
            // Halving stops at 1, so 1 x 4 goes to 1 x 2 and then to 1 x 1.
            w = std::max(w >> 1, 1);
            h = std::max(h >> 1, 1);
        }
    }

    // Set before any upload, since GL reads each level's rows with this alignment.
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignmentFor(info->bpp, pixelsWide, mipmapsNum, info->compressed));

    // An earlier texture is deleted before a new name is generated, so re-initialising does not
    // keep two names.
    if (_name != 0) {
        GLStateCache::deleteTexture(_name);
        _name = 0;
    }
    glGenTextures(1, &_name);
    GLStateCache::bindTexture2D(_name);

    // A single level gets a non-mipmap minification filter; a mipmap filter without a full chain
    // would leave the texture incomplete in GLES2.
    if (mipmapsNum == 1) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, _antialiasEnabled ? GL_LINEAR : GL_NEAREST);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        _antialiasEnabled ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, _antialiasEnabled ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    // This takes any error left by earlier GL calls, so the check after each upload sees only that
    // upload's own error.
    const GLenum pending = glGetError();
    if (pending != GL_NO_ERROR) {
        log("OpenGL error 0x%04X in %s %s %d\n", static_cast<unsigned>(pending), __FILE__, "initWithMipmaps", __LINE__);
    }

    int width = pixelsWide;
    int height = pixelsHigh;
    for (int i = 0; i < mipmapsNum; ++i) {
        const unsigned char* data = mipmaps[i].address;
        if (info->compressed) {
            // The compressed size passed to GL is the level's own len, which the check above does
            // not cover.
            glCompressedTexImage2D(GL_TEXTURE_2D, i, info->internalFormat, width, height, 0, mipmaps[i].len, data);
        } else {
            glTexImage2D(GL_TEXTURE_2D, i, static_cast<GLint>(info->internalFormat), width, height, 0, info->format,
                         info->type, data);
        }
        // A failing level stops here, and the fields below keep their earlier values.
        if (glGetError() != GL_NO_ERROR) return false;
        // Counts the given len, not the computed size; null levels add nothing and a negative len
        // counts as 0.
        if (data != nullptr) s_uploadedBytes += static_cast<uint64_t>(std::max(mipmaps[i].len, 0));
        width = std::max(width >> 1, 1);
        height = std::max(height >> 1, 1);
    }

    // Stored in pixels; getContentSize divides by the scale factor.
    _contentSize = Size(static_cast<float>(pixelsWide), static_cast<float>(pixelsHigh));
    _pixelsWide = pixelsWide;
    _pixelsHigh = pixelsHigh;
    _pixelFormat = pixelFormat;
    _maxS = 1.0f;
    _maxT = 1.0f;
    // Cleared here; initWithImage and initWithString set it after this returns.
    _hasPremultipliedAlpha = false;
    _hasMipmaps = mipmapsNum > 1;
    GLProgramCache* programs = GLProgramCache::getInstance();
    setGLProgram(programs != nullptr ? programs->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE) : nullptr);
    return true;
}

// Records the file's announced size, format and premultiplication without decoding it or creating
// a GL texture; loadPending does the decoding and uploading later.
void Texture2D::initOnFirstUse(const std::string& fullPath, int pixelsWide, int pixelsHigh, PixelFormat format,
                               bool premultipliedAlpha) {
    _filePath = fullPath;
    _pixelsWide = pixelsWide;
    _pixelsHigh = pixelsHigh;
    _contentSize = Size(static_cast<float>(pixelsWide), static_cast<float>(pixelsHigh));
    _pixelFormat = format;
    _maxS = 1.0f;
    _maxT = 1.0f;
    _hasPremultipliedAlpha = premultipliedAlpha;
    _hasMipmaps = false;
    GLProgramCache* programs = GLProgramCache::getInstance();
    setGLProgram(programs != nullptr ? programs->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE) : nullptr);
    _loadPending = true;
}

void Texture2D::loadPending() const {
    // One attempt: a file that cannot be read now will not be read on the next frame either.
    _loadPending = false;
    auto* self = const_cast<Texture2D*>(this);
    // Copied first, because initWithImage overwrites these fields, and the check must compare the
    // image against what was announced.
    const int wide = _pixelsWide, high = _pixelsHigh;
    const PixelFormat format = _pixelFormat;
    const bool premultiplied = _hasPremultipliedAlpha;
    auto image = RefPtr<Image>::adopt(new (std::nothrow) Image());
    const bool decoded = image != nullptr && image->initWithFullPath(_filePath);
    // Short-circuit order: initWithImage runs only when decoding succeeded and size, format and
    // premultiplication all match. Any mismatch or failed upload leaves the texture without
    // pixels.
    if (!decoded || image->getWidth() != wide || image->getHeight() != high || image->getRenderFormat() != format ||
        image->hasPremultipliedAlpha() != premultiplied || !self->initWithImage(image, format)) {
        log("Texture2D: %s does not decode to the %d x %d texture it announced", _filePath.c_str(), wide, high);
    }
}

bool Texture2D::initWithData(const void* data, int64_t dataLen, PixelFormat pixelFormat, int pixelsWide, int pixelsHigh,
                             const Size& /*contentSize*/) {
    // MipmapInfo::len is an int, so a length above INT32_MAX is refused rather than truncated.
    if (dataLen < 0 || dataLen > INT32_MAX) return false;
    MipmapInfo level;
    // MipmapInfo holds a non-const pointer; the upload only reads through it.
    level.address = static_cast<unsigned char*>(const_cast<void*>(data));
    level.len = static_cast<int>(dataLen);
    return initWithMipmaps(&level, 1, pixelFormat, pixelsWide, pixelsHigh);
}

bool Texture2D::initWithImage(Image* image) { return initWithImage(image, s_defaultAlphaPixelFormat); }

bool Texture2D::initWithImage(Image* image, PixelFormat format) {
    if (image == nullptr) return false;
    // Set before the checks, so it is kept even when the init fails.
    _filePath = image->getFilePath();

    const Configuration* configuration = Configuration::getInstance();
    const int maxTextureSize = configuration != nullptr ? configuration->getMaxTextureSize() : 0;
    // Without a Configuration the limit is 0, so every image of positive size is refused.
    if (image->getWidth() > maxTextureSize || image->getHeight() > maxTextureSize) return false;

    const int width = image->getWidth();
    const int height = image->getHeight();
    const PixelFormat imageFormat = image->getRenderFormat();
    if (format == PixelFormat::AUTO || format == PixelFormat::NONE) format = imageFormat;

    bool ok = false;
    // Mipmapped images upload in the image's own format, and the requested format is ignored.
    if (image->getNumberOfMipmaps() > 1) {
        ok = initWithMipmaps(image->getMipmaps(), image->getNumberOfMipmaps(), imageFormat, width, height);
    } else {
        const PixelFormatInfo* info = formatInfo(imageFormat);
        if (info == nullptr) return false;
        if (info->compressed) {
            // A single compressed level is uploaded as it is; the requested format does not apply.
            ok = initWithData(image->getData(), image->getDataLen(), imageFormat, width, height,
                              Size(static_cast<float>(width), static_cast<float>(height)));
        } else {
            // data starts null; the destructor frees it only when it differs from the image's own
            // buffer.
            ConvertedPixels converted{image->getData()};
            size_t convertedLength = 0;
            const PixelFormat result =
                convertDataToFormat(image->getData(), static_cast<size_t>(std::max<int64_t>(image->getDataLen(), 0)),
                                    imageFormat, format, &converted.data, &convertedLength);
            ok = initWithData(converted.data, static_cast<int64_t>(convertedLength), result, width, height,
                              Size(static_cast<float>(width), static_cast<float>(height)));
        }
    }
    // Set after the upload because initWithMipmaps clears it; it is set even when the upload
    // failed.
    _hasPremultipliedAlpha = image->hasPremultipliedAlpha();
    return ok;
}

bool Texture2D::initWithString(const char* text, const FontDefinition& textDefinition) {
    if (text == nullptr || text[0] == '\0') return false;

    // The vertical case sets a base value and the horizontal case adds to it. Example: TOP with
    // CENTER gives 0x10 + 3 = 0x13, which is then cast to Device::TextAlign.
    uint32_t align = 0;
    switch (textDefinition.vertAlignment) {
        case TextVAlignment::TOP:
            align = 0x10;
            break;
        case TextVAlignment::CENTER:
            align = 0x30;
            break;
        case TextVAlignment::BOTTOM:
            align = 0x20;
            break;
        // Any other vertical alignment makes the call fail, while any horizontal alignment other
        // than LEFT or CENTER adds 2.
        default:
            return false;
    }
    switch (textDefinition.alignment) {
        case TextHAlignment::LEFT:
            align += 1;
            break;
        case TextHAlignment::CENTER:
            align += 3;
            break;
        default:
            align += 2;
            break;
    }

    const float scale = contentScaleFactor();
    FontDefinition scaled = textDefinition;
    // Sizes are turned into pixels. Example: font size 20 at scale 2 becomes 40; the cast
    // truncates toward zero.
    scaled.fontSize = static_cast<int32_t>(static_cast<float>(scaled.fontSize) * scale);
    scaled.dimensions.width *= scale;
    scaled.dimensions.height *= scale;
    scaled.strokeSize *= scale;
    scaled.shadowEnabled = false;

    int width = 0;
    int height = 0;
    bool premultiplied = false;
    const Data pixels = Device::getTextureDataForText(text, scaled, static_cast<Device::TextAlign>(align), width,
                                                      height, premultiplied);
    if (pixels.isNull()) return false;
    // The renderer's buffer must hold the size it reports.
    if (width <= 0 || height <= 0 || pixels.getSize() < static_cast<int64_t>(width) * height * 4) return false;

    PixelFormat format = PixelFormat::RGBA8888;
    // data starts equal to source, so nothing is freed unless conversion replaces it.
    ConvertedPixels converted{pixels.getBytes(), pixels.getBytes()};
    size_t length = static_cast<size_t>(static_cast<int64_t>(width) * height * 4);
    // Conversion runs only for a set default other than RGBA8888; format and length then take what
    // conversion reports.
    if (s_defaultAlphaPixelFormat != PixelFormat::AUTO && s_defaultAlphaPixelFormat != PixelFormat::RGBA8888) {
        format = convertDataToFormat(pixels.getBytes(), length, PixelFormat::RGBA8888, s_defaultAlphaPixelFormat,
                                     &converted.data, &length);
    }
    const bool ok = initWithData(converted.data, static_cast<int64_t>(length), format, width, height,
                                 Size(static_cast<float>(width), static_cast<float>(height)));
    _hasPremultipliedAlpha = premultiplied;
    return ok;
}

// Writes a sub-rectangle of level 0 in the texture's stored format, so data must already be in
// that format. It returns true once the call is issued.
bool Texture2D::updateWithData(const void* data, int offsetX, int offsetY, int width, int height) {
    if (_name == 0) return false;
    const PixelFormatInfo* info = formatInfo(_pixelFormat);
    if (info == nullptr) return false;
    GLStateCache::bindTexture2D(_name);
    glTexSubImage2D(GL_TEXTURE_2D, 0, offsetX, offsetY, width, height, info->format, info->type, data);
    return true;
}

void Texture2D::setAliasTexParameters() {
    // The choice is recorded even without a GL texture, so the next initWithMipmaps applies it.
    if (!_antialiasEnabled) return;
    _antialiasEnabled = false;
    if (_name == 0) return;
    GLStateCache::bindTexture2D(_name);
    // A mipmapped texture keeps a mipmap minification filter, so it stays complete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, _hasMipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

void Texture2D::setLinearFilter() {
    if (_antialiasEnabled) return;
    _antialiasEnabled = true;
    if (_name == 0) return;
    GLStateCache::bindTexture2D(_name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, _hasMipmaps ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

Size Texture2D::getContentSize() const {
    const float scale = contentScaleFactor();
    // Example: 256 pixels at scale 2 gives a content size of 128.
    return Size(_contentSize.width / scale, _contentSize.height / scale);
}

int Texture2D::getBitsPerPixelForFormat() const { return getBitsPerPixelForFormat(_pixelFormat); }

int Texture2D::getBitsPerPixelForFormat(PixelFormat format) {
    const PixelFormatInfo* info = formatInfo(format);
    // 0 for a format missing from the table.
    return info != nullptr ? info->bpp : 0;
}

const Texture2D::PixelFormatInfoMap& Texture2D::getPixelFormatInfoMap() { return ::dk::getPixelFormatInfoMap(); }

void Texture2D::setDefaultAlphaPixelFormat(PixelFormat format) { s_defaultAlphaPixelFormat = format; }

Texture2D::PixelFormat Texture2D::getDefaultAlphaPixelFormat() { return s_defaultAlphaPixelFormat; }

void Texture2D::setAlphaTexture(Texture2D* alphaTexture) {
    // Null is ignored, and any current companion is kept.
    if (alphaTexture == nullptr) return;
    // A companion set before is given up rather than leaked.
    _alphaTexture.reset(alphaTexture);
    // A texture with an alpha companion is marked premultiplied.
    _hasPremultipliedAlpha = true;
}

GLuint Texture2D::getAlphaTextureName() const { return _alphaTexture != nullptr ? _alphaTexture->getGLName() : 0; }

void Texture2D::addSpriteFrameCapInset(SpriteFrame* spriteFrame, const Rect& capInsets) {
    // Created on first use. A null frame sets the texture-wide insets, while any other frame sets
    // or replaces its own entry.
    if (_ninePatchInfo == nullptr) _ninePatchInfo = std::make_unique<NinePatchInfo>();
    if (spriteFrame == nullptr) {
        _ninePatchInfo->capInsetSize = capInsets;
    } else {
        _ninePatchInfo->capInsetMap[spriteFrame] = capInsets;
    }
}

Rect Texture2D::getNinePatchInsets(SpriteFrame* spriteFrame) const {
    if (_ninePatchInfo == nullptr) return Rect();
    // A frame with no entry of its own falls back to the texture-wide insets, and a texture with
    // no nine-patch info at all returns an empty Rect.
    if (spriteFrame != nullptr) {
        const auto it = _ninePatchInfo->capInsetMap.find(spriteFrame);
        if (it != _ninePatchInfo->capInsetMap.end()) return it->second;
    }
    return _ninePatchInfo->capInsetSize;
}

void Texture2D::setGLProgram(GLProgram* program) {
    // Setting the same program again does nothing.
    if (program == _shaderProgram) return;
    _shaderProgram.reset(program);
}

}  // namespace dk
