#include "engine/renderer/Texture2D.h"

#include "engine/renderer/GLStateCache.h"

namespace dk {

Texture2D::PixelFormat Texture2D::s_defaultAlphaPixelFormat = Texture2D::PixelFormat::AUTO;

Texture2D::~Texture2D() {
    if (_alphaTexture) _alphaTexture->release();
    if (_name != 0) GLStateCache::deleteTexture(_name);
}

void Texture2D::setDefaultAlphaPixelFormat(PixelFormat format) { s_defaultAlphaPixelFormat = format; }

Texture2D::PixelFormat Texture2D::getDefaultAlphaPixelFormat() { return s_defaultAlphaPixelFormat; }

bool Texture2D::initWithData(const void* data, int64_t dataLen, PixelFormat pixelFormat, int pixelsWide,
                             int pixelsHigh, const Size&) {
    if (pixelFormat != PixelFormat::RGBA8888 || pixelsWide <= 0 || pixelsHigh <= 0 ||
        dataLen < int64_t(pixelsWide) * pixelsHigh * 4) {
        return false;
    }
    if (_name != 0) {
        GLStateCache::deleteTexture(_name);
        _name = 0;
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glGenTextures(1, &_name);
    GLStateCache::bindTexture2D(_name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, pixelsWide, pixelsHigh, 0, GL_RGBA, GL_UNSIGNED_BYTE, data);
    return glGetError() == GL_NO_ERROR;
}

void Texture2D::setAlphaTexture(Texture2D* alphaTexture) {
    if (!alphaTexture) return;
    alphaTexture->retain();
    if (_alphaTexture) _alphaTexture->release();
    _alphaTexture = alphaTexture;
}

GLuint Texture2D::getAlphaTextureName() const { return _alphaTexture ? _alphaTexture->getGLName() : 0; }

}  // namespace dk
