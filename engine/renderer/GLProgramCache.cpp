#include "engine/renderer/GLProgramCache.h"

#include <new>

#include "engine/renderer/GLProgram.h"

namespace dk {

namespace {
GLProgramCache* s_sharedCache = nullptr;
}

GLProgramCache* GLProgramCache::getInstance() {
    if (!s_sharedCache) s_sharedCache = new (std::nothrow) GLProgramCache();
    return s_sharedCache;
}

void GLProgramCache::destroyInstance() {
    StandInTrace::record("GLProgramCache::destroyInstance");
    if (s_sharedCache) s_sharedCache->release();
    s_sharedCache = nullptr;
}

GLProgramCache::~GLProgramCache() {
    for (auto& entry : _programs)
        if (entry.second) entry.second->release();
}

GLProgram* GLProgramCache::getGLProgram(const std::string& key) const {
    auto it = _programs.find(key);
    return it == _programs.end() ? nullptr : it->second;
}

void GLProgramCache::addGLProgram(GLProgram* program, const std::string& key) {
    auto it = _programs.find(key);
    if (it != _programs.end() && it->second == program) return;
    if (program) program->retain();
    if (it != _programs.end()) {
        if (it->second) it->second->release();
        it->second = program;
    } else if (program) {
        _programs.emplace(key, program);
    }
}

}  // namespace dk
