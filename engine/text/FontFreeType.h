#pragma once
// Placeholder: only what the director's reset calls. Replaced by the full class.

#include "engine/core/StandInTrace.h"

namespace dk {

class FontFreeType {
public:
    static void releaseLibrary() { StandInTrace::record("FontFreeType::releaseLibrary"); }
};

}  // namespace dk
