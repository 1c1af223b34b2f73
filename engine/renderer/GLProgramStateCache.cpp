/*
 * Keeps one program state per program pointer in a singleton made on first use: the first request
 * for a program builds, initializes and stores a state, and later requests return the stored one.
 * destroyInstance deletes the map and, with it, the cache's references.
 */
#include "engine/renderer/GLProgramStateCache.h"

#include <new>

#include "engine/renderer/GLProgramState.h"

namespace dk {

GLProgramStateCache* GLProgramStateCache::s_instance = nullptr;

GLProgramStateCache* GLProgramStateCache::getInstance() {
    // With nothrow, an allocation failure returns null, and the next call tries again.
    if (!s_instance) s_instance = new (std::nothrow) GLProgramStateCache();
    return s_instance;
}

void GLProgramStateCache::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

GLProgramStateCache::GLProgramStateCache() { _states.max_load_factor(1.0f); }

GLProgramStateCache::~GLProgramStateCache() = default;

GLProgramState* GLProgramStateCache::getGLProgramState(GLProgram* program) {
    auto it = _states.find(program);
    if (it != _states.end()) return it->second.get();
    auto state = RefPtr<GLProgramState>::adopt(new (std::nothrow) GLProgramState());
    if (!state) return nullptr;
    state->init(program);
    // The cache keeps the creation reference.
    GLProgramState* const result = state;
    _states[program] = std::move(state);
    return result;
}

}  // namespace dk
