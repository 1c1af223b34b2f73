#include "engine/renderer/TextureCache.h"

#include "engine/core/StandInTrace.h"

namespace dk {

Texture2D* TextureCache::addImage(Image* /*image*/, const std::string& /*key*/) { return nullptr; }

Texture2D* TextureCache::addImage(const std::string& /*path*/) { return nullptr; }

void TextureCache::removeTextureForKey(const std::string& /*key*/) {}

void TextureCache::waitForQuit() { StandInTrace::record("TextureCache::waitForQuit"); }

}  // namespace dk
