#pragma once
// Placeholder: only what the director's reset calls. Replaced by the full class.

#include "engine/core/StandInTrace.h"

namespace dk {

class BMFontConfiguration {
public:
    static void clearCache() { StandInTrace::record("BMFontConfiguration::clearCache"); }
};

}  // namespace dk
