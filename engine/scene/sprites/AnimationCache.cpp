/*
 * Keeps the process-wide table of animations by name. getInstance makes the cache on first call;
 * destroyInstance releases it.
 */
#include "engine/scene/sprites/AnimationCache.h"

#include <new>

#include "engine/scene/sprites/Animation.h"

namespace dk {

namespace {
AnimationCache* s_sharedAnimationCache = nullptr;
}

AnimationCache* AnimationCache::getInstance() {
    if (!s_sharedAnimationCache) s_sharedAnimationCache = new (std::nothrow) AnimationCache();
    return s_sharedAnimationCache;
}

void AnimationCache::destroyInstance() {
    if (!s_sharedAnimationCache) return;
    AnimationCache* cache = s_sharedAnimationCache;
    // The shared pointer is cleared before the release, so a later getInstance makes a fresh
    // cache.
    s_sharedAnimationCache = nullptr;
    cache->release();
}

AnimationCache::~AnimationCache() { _animations.clear(); }

void AnimationCache::addAnimation(Animation* animation, const std::string& name) {
    // A null animation is ignored, so any entry already under the name stays.
    if (animation) _animations.insert(name, animation);
}

Animation* AnimationCache::getAnimation(const std::string& name) const { return _animations.at(name); }

}  // namespace dk
