#pragma once

namespace dk {

// The engine's own version text, reported by the configuration and the console.
const char* getEngineVersion();

}  // namespace dk
