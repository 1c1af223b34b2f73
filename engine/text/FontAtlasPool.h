#pragma once
// Placeholder: only what the director's reset calls. Replaced by the full class.

#include "engine/core/StandInTrace.h"

namespace dk {

class FontAtlasPool {
public:
    static void purgeAll() { StandInTrace::record("FontAtlasPool::purgeAll"); }
};

}  // namespace dk
