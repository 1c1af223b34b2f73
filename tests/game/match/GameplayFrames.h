#pragma once
// The frames of the build's gameplay sprite sheet (standard resolution) in the frame cache without
// their texture, for tests that need the frames' names and sizes but no GL context; for the life of
// the object.
#include <string>

#include "engine/scene/sprites/SpriteFrameCache.h"
#include "tests/game/match/MatchTestResources.h"

namespace matchtest {

class ScopedGameplayFrames {
public:
    ScopedGameplayFrames() : paths_({resDir() + "/sd", resDir()}) {
        dk::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("gameplay.plist", nullptr);
    }
    ~ScopedGameplayFrames() { dk::SpriteFrameCache::destroyInstance(); }
    ScopedGameplayFrames(const ScopedGameplayFrames&) = delete;
    ScopedGameplayFrames& operator=(const ScopedGameplayFrames&) = delete;

    bool has(const std::string& frame) const {
        return dk::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame) != nullptr;
    }

private:
    ScopedSearchPaths paths_;
};

}  // namespace matchtest
