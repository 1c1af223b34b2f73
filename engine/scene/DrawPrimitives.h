#pragma once
// Placeholder: only what the director's reset calls. Replaced by the full class.

#include "engine/core/StandInTrace.h"

namespace dk {

class DrawPrimitives {
public:
    static void free() { StandInTrace::record("DrawPrimitives::free"); }
};

}  // namespace dk
