/*
 * Turns base64 text holding an image file into sprites: the text is decoded to bytes, the bytes
 * are parsed into an Image, and the image is uploaded to a texture that a new sprite draws.
 * spriteFromBase64 builds a texture of its own on each call. spriteFromBase64Cached first asks the
 * director's texture cache for the key, decodes only on a miss, and enters the result under that
 * key.
 */
#include "engine/scene/sprites/SpriteFromBase64.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/Director.h"
#include "engine/core/base/Base64.h"
#include "engine/core/base/MallocPtr.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/renderer/images/Image.h"
#include "engine/scene/sprites/Sprite.h"

namespace dk {

namespace {

// The decoded image, or null.
RefPtr<Image> imageFromBase64(const char* base64String) {
    if (base64String == nullptr) return nullptr;
    const std::size_t length = std::strlen(base64String);
    unsigned char* out = nullptr;
    const int32_t decodedLength =
        base64DecodeToBuffer(reinterpret_cast<const unsigned char*>(base64String), static_cast<uint32_t>(length), &out);
    const MallocPtr<unsigned char> decoded(out);
    auto image = RefPtr<Image>::adopt(new (std::nothrow) Image());
    // The image is parsed only when decoding gave a buffer and a positive length; any failure
    // along the way returns null.
    const bool ok = image != nullptr && decoded != nullptr && decodedLength > 0 &&
        image->initWithImageData(decoded.get(), decodedLength);
    if (!ok) return nullptr;
    return image;
}

}  // namespace

Sprite* spriteFromBase64(const char* base64String) {
    RefPtr<Image> image = imageFromBase64(base64String);
    if (image == nullptr) return nullptr;

    auto texture = RefPtr<Texture2D>::adopt(new (std::nothrow) Texture2D());
    const bool uploaded = texture != nullptr && texture->initWithImage(image);
    image = nullptr;
    if (!uploaded) return nullptr;
    texture->setAliasTexParameters();
    // The sprite holds the only reference once this one goes.
    return Sprite::createWithTexture(texture);
}

Sprite* spriteFromBase64Cached(const char* base64String, const char* key) {
    if (key == nullptr) return nullptr;
    TextureCache* cache = Director::getInstance()->getTextureCache();
    if (cache == nullptr) return nullptr;

    // On a hit the text is never looked at, so a null or different string under a known key still
    // yields the cached texture.
    Texture2D* texture = cache->getTextureForKey(key);
    if (texture == nullptr) {
        const RefPtr<Image> image = imageFromBase64(base64String);
        if (image == nullptr) return nullptr;
        texture = cache->addImage(image, key);
        if (texture == nullptr) return nullptr;
    }
    return Sprite::createWithTexture(texture);
}

}  // namespace dk
