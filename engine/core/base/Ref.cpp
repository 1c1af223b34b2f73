/*
 * Intrusive counting: release deletes the object at zero, and autorelease hands the reference to
 * the current pool, or keeps it when there is no manager or pool.
 */
#include "engine/core/base/Ref.h"

#include "engine/core/base/AutoreleasePool.h"
#include "engine/core/base/AutoreleasePoolManager.h"

namespace dk {

Ref::~Ref() = default;

void Ref::retain() { ++_referenceCount; }

void Ref::release() {
    --_referenceCount;
    if (_referenceCount == 0) {
        delete this;
    }
}

Ref* Ref::autorelease() {
    if (auto* manager = AutoreleasePoolManager::getInstance()) {
        if (auto* pool = manager->getCurrentPool()) {
            pool->addObject(this);
        }
    }
    return this;
}

}  // namespace dk
