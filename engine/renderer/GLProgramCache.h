#pragma once
// Placeholder: only what the director's reset calls. Replaced by the full class.

#include "engine/core/StandInTrace.h"

namespace dk {

class GLProgramCache {
public:
    static void destroyInstance() { StandInTrace::record("GLProgramCache::destroyInstance"); }
};

}  // namespace dk
