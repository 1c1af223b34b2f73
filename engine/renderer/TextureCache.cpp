#include "engine/renderer/TextureCache.h"

#include "engine/core/StandInTrace.h"

namespace dk {

Texture2D* TextureCache::addImage(Image* /*image*/, const std::string& /*key*/) { return nullptr; }

Texture2D* TextureCache::addImage(const std::string& /*path*/) { return nullptr; }

Texture2D* TextureCache::getTextureForKey(const std::string& /*key*/) const { return nullptr; }

std::string TextureCache::getTextureFilePath(Texture2D* /*texture*/) const { return std::string(); }

void TextureCache::removeTextureForKey(const std::string& /*key*/) {}

void TextureCache::waitForQuit() { StandInTrace::record("TextureCache::waitForQuit"); }

}  // namespace dk
