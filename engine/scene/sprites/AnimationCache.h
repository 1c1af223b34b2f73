#pragma once
// The process-wide table of animations by name, read by Sprite::setDisplayFrameWithAnimationName.
#include <string>

#include "engine/core/base/Map.h"
#include "engine/core/base/Ref.h"
#include "engine/scene/sprites/Animation.h"

namespace dk {

class AnimationCache : public Ref {
public:
    // The one cache, made on first call; borrowed (it lives until destroyInstance). Engine thread only.
    static AnimationCache* getInstance();
    static void destroyInstance();

    ~AnimationCache() override;

    // Stores (retains) the animation under the name, replacing the one stored there before.
    void addAnimation(Animation* animation, const std::string& name);
    // Borrowed (the cache holds the reference); null for an unknown name.
    Animation* getAnimation(const std::string& name) const;

protected:
    AnimationCache() = default;

private:
    Map<std::string, Animation*> _animations;
};

}  // namespace dk
