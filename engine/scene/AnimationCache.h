#pragma once
// Placeholder: only what the director's reset calls. Replaced by the full class.

#include "engine/core/StandInTrace.h"

namespace dk {

class AnimationCache {
public:
    static void destroyInstance() { StandInTrace::record("AnimationCache::destroyInstance"); }
};

}  // namespace dk
