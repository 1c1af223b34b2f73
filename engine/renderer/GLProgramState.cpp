#include "engine/renderer/GLProgramState.h"

#include <new>
#include <unordered_map>

#include "engine/renderer/GLProgram.h"

namespace dk {

GLProgramState* GLProgramState::create(GLProgram* program) {
    if (!program) return nullptr;
    auto* state = new (std::nothrow) GLProgramState();
    if (!state) return nullptr;
    state->_program = program;
    program->retain();
    state->autorelease();
    return state;
}

GLProgramState* GLProgramState::getOrCreateForProgram(GLProgram* program) {
    if (!program) return nullptr;
    // Lives for the whole process, like the program-state cache it stands in for.
    static auto* cache = new std::unordered_map<GLProgram*, GLProgramState*>();
    auto it = cache->find(program);
    if (it != cache->end()) return it->second;
    GLProgramState* state = create(program);
    if (state) {
        state->retain();
        (*cache)[program] = state;
    }
    return state;
}

GLProgramState* GLProgramState::getOrCreateForProgramName(const std::string& /*key*/) { return nullptr; }

GLProgramState::~GLProgramState() {
    if (_program) _program->release();
}

}  // namespace dk
