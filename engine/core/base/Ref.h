#pragma once
#include <cstdint>

namespace dk {

// Base of every engine object shared by pointer. The count is intrusive and deliberately plain
// (not atomic): retain, release and autorelease belong to the engine thread.
class Ref {
public:
    // Pointers the engine hands out: create... and clone return autoreleased objects (retain to keep one); getters return borrowed ones; any other case says so at its declaration.
    Ref() = default;
    // A copy is a new object: it starts owned once, whatever the source's count.
    Ref(const Ref&) : _referenceCount(1) {}
    // Assignment copies state, never ownership.
    Ref& operator=(const Ref&) { return *this; }
    virtual ~Ref();

    void retain();
    // Drops one reference; the object deletes itself when the last one goes.
    void release();
    // Hands one existing reference to the current autorelease pool, which drops it at its next clear.
    // The count is not changed.
    Ref* autorelease();
    std::uint32_t getReferenceCount() const { return _referenceCount; }

protected:
    std::uint32_t _referenceCount = 1;
};

}  // namespace dk
