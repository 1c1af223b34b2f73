#include "engine/scene/sprites/SpriteFromBase64.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/Director.h"
#include "engine/core/base/Base64.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/renderer/images/Image.h"
#include "engine/scene/sprites/Sprite.h"

namespace dk {

namespace {

// The decoded image with one reference the caller releases, or null.
Image* imageFromBase64(const char* base64String) {
    if (base64String == nullptr) return nullptr;
    const std::size_t length = std::strlen(base64String);
    unsigned char* decoded = nullptr;
    const int32_t decodedLength = base64DecodeToBuffer(reinterpret_cast<const unsigned char*>(base64String),
                                                       static_cast<uint32_t>(length), &decoded);
    Image* image = new (std::nothrow) Image();
    const bool ok =
        image != nullptr && decoded != nullptr && decodedLength > 0 && image->initWithImageData(decoded, decodedLength);
    std::free(decoded);
    if (!ok) {
        if (image != nullptr) image->release();
        return nullptr;
    }
    return image;
}

}  // namespace

Sprite* spriteFromBase64(const char* base64String) {
    Image* image = imageFromBase64(base64String);
    if (image == nullptr) return nullptr;

    auto* texture = new (std::nothrow) Texture2D();
    const bool uploaded = texture != nullptr && texture->initWithImage(image);
    image->release();
    if (!uploaded) {
        if (texture != nullptr) texture->release();
        return nullptr;
    }
    texture->setAliasTexParameters();
    Sprite* sprite = Sprite::createWithTexture(texture);
    // The sprite holds the only reference from here on.
    texture->release();
    return sprite;
}

Sprite* spriteFromBase64Cached(const char* base64String, const char* key) {
    if (key == nullptr) return nullptr;
    TextureCache* cache = Director::getInstance()->getTextureCache();
    if (cache == nullptr) return nullptr;

    Texture2D* texture = cache->getTextureForKey(key);
    if (texture == nullptr) {
        Image* image = imageFromBase64(base64String);
        if (image == nullptr) return nullptr;
        texture = cache->addImage(image, key);
        image->release();
        if (texture == nullptr) return nullptr;
    }
    return Sprite::createWithTexture(texture);
}

}  // namespace dk
