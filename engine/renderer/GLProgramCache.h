#pragma once
// Placeholder: only what the director's reset and the textures call. Replaced by the full class.

#include <string>

#include "engine/core/StandInTrace.h"

namespace dk {

class GLProgram;

class GLProgramCache {
public:
    static GLProgramCache* getInstance() {
        static GLProgramCache instance;
        return &instance;
    }
    static void destroyInstance() { StandInTrace::record("GLProgramCache::destroyInstance"); }
    // No built-in programs exist yet.
    GLProgram* getGLProgram(const std::string& /*key*/) const { return nullptr; }
};

}  // namespace dk
