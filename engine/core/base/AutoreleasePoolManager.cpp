#include "engine/core/base/AutoreleasePoolManager.h"

#include <algorithm>
#include <new>

#include "engine/core/base/AutoreleasePool.h"

namespace dk {

namespace {
AutoreleasePoolManager* s_instance = nullptr;
constexpr std::size_t kReservedPools = 10;
}  // namespace

AutoreleasePoolManager* AutoreleasePoolManager::getInstance() {
    if (s_instance == nullptr) {
        s_instance = new (std::nothrow) AutoreleasePoolManager();
        if (s_instance != nullptr) {
            // The instance is stored first: the pool's constructor looks it up to push itself.
            new AutoreleasePool("dk autorelease pool");
        }
    }
    return s_instance;
}

void AutoreleasePoolManager::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

AutoreleasePoolManager* AutoreleasePoolManager::existingInstance() { return s_instance; }

AutoreleasePoolManager::AutoreleasePoolManager() { _releasePoolStack.reserve(kReservedPools); }

AutoreleasePoolManager::~AutoreleasePoolManager() {
    // Each pool's destructor clears it and pops it off this stack.
    while (!_releasePoolStack.empty()) {
        delete _releasePoolStack.back();
    }
}

AutoreleasePool* AutoreleasePoolManager::getCurrentPool() const {
    return _releasePoolStack.empty() ? nullptr : _releasePoolStack.back();
}

void AutoreleasePoolManager::push(AutoreleasePool* pool) { _releasePoolStack.push_back(pool); }

void AutoreleasePoolManager::pop(AutoreleasePool* pool) {
    // Pools are destroyed in reverse order of construction, so this is normally the top entry.
    auto it = std::find(_releasePoolStack.rbegin(), _releasePoolStack.rend(), pool);
    if (it != _releasePoolStack.rend()) {
        _releasePoolStack.erase(std::next(it).base());
    }
}

}  // namespace dk
