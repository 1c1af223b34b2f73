#pragma once
// Textures by key. Placeholder: what the director calls; loading arrives with the full cache.

#include <string>

#include "engine/core/Ref.h"

namespace dk {

class Image;
class Texture2D;

class TextureCache : public Ref {
public:
    // Null until images can become textures.
    Texture2D* addImage(Image* image, const std::string& key);
    Texture2D* addImage(const std::string& path);
    void removeTextureForKey(const std::string& key);
    // Tells the loader thread to stop and waits for it.
    void waitForQuit();
};

}  // namespace dk
