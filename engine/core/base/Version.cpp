/*
 * Returns the engine's fixed version text, a string literal that stays valid for the whole run.
 */
#include "engine/core/base/Version.h"

namespace dk {

const char* getEngineVersion() { return "dk-engine-1.0"; }

}  // namespace dk
