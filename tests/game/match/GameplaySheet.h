#pragma once
// The build's gameplay sprite sheet (standard resolution) in the frame cache, with the resource tree
// as the search path, both for the life of the object. Needs a director on a GL context for the
// sheet's texture.
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/sprites/SpriteFrameCache.h"
#include "tests/game/match/MatchTestResources.h"

namespace matchtest {

class ScopedGameplaySheet {
public:
    ScopedGameplaySheet() : paths_({resDir() + "/sd", resDir()}) {
        auto* director = dk::Director::getInstance();
        dk::Texture2D* texture = director ? director->getTextureCache()->addImage("gameplay.webp") : nullptr;
        if (texture) dk::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("gameplay.plist", texture);
    }
    ~ScopedGameplaySheet() { dk::SpriteFrameCache::destroyInstance(); }
    ScopedGameplaySheet(const ScopedGameplaySheet&) = delete;
    ScopedGameplaySheet& operator=(const ScopedGameplaySheet&) = delete;

    bool has(const std::string& frame) const {
        return dk::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame) != nullptr;
    }

private:
    ScopedSearchPaths paths_;
};

}  // namespace matchtest
