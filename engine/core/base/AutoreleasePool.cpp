#include "engine/core/base/AutoreleasePool.h"

#include <utility>

#include "engine/core/base/AutoreleasePoolManager.h"
#include "engine/core/base/Ref.h"

namespace dk {

namespace {
constexpr std::size_t kReservedObjects = 150;
}

AutoreleasePool::AutoreleasePool(std::string name) : _name(std::move(name)) {
    _managedObjects.reserve(kReservedObjects);
    if (auto* manager = AutoreleasePoolManager::getInstance()) {
        manager->push(this);
    }
}

AutoreleasePool::~AutoreleasePool() {
    // A release may autorelease again (from a destructor); keep clearing so nothing queued here leaks.
    while (!_managedObjects.empty()) {
        clear();
    }
    // Never build a manager (and a first pool) just to unregister from it during teardown.
    if (auto* manager = AutoreleasePoolManager::existingInstance()) {
        manager->pop(this);
    }
}

void AutoreleasePool::addObject(Ref* object) { _managedObjects.push_back(object); }

void AutoreleasePool::clear() {
    // The list is moved out before anything is released: a destructor run by one of these releases
    // may autorelease again, and that object must wait for the next clear instead of being seen here.
    std::vector<Ref*> releasing = std::move(_managedObjects);
    _managedObjects = std::vector<Ref*>();
    for (Ref* object : releasing) {
        object->release();
    }
}

}  // namespace dk
