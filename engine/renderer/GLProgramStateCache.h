#pragma once
// One shared program state per program, created on first request and kept until the director's
// reset. GL thread only.

#include <unordered_map>

#include "engine/core/base/RefPtr.h"

namespace dk {

class GLProgram;
class GLProgramState;

class GLProgramStateCache {
public:
    // The one cache, made on first call; borrowed (it lives until destroyInstance). Engine thread.
    static GLProgramStateCache* getInstance();
    // Releases every state; the next request builds a new cache.
    static void destroyInstance();

    // The stored state of the program, or a new one (null when it cannot be allocated).
    GLProgramState* getGLProgramState(GLProgram* program);

    ~GLProgramStateCache();

private:
    GLProgramStateCache();

    std::unordered_map<GLProgram*, RefPtr<GLProgramState>> _states;

    static GLProgramStateCache* s_instance;
};

}  // namespace dk
