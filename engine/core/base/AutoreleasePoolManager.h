#pragma once
#include <vector>

namespace dk {

class AutoreleasePool;

// Process-wide stack of autorelease pools; the last one is current. It owns the pools (not their
// objects): destroying the manager destroys every pool, which releases what is still queued.
class AutoreleasePoolManager {
public:
    // Creates the manager on first use, together with the first pool "dk autorelease pool".
    // Null only when the manager cannot be allocated.
    // The one manager, made on first call; borrowed. Engine thread only, like its pools.
    static AutoreleasePoolManager* getInstance();
    static void destroyInstance();
    // The manager when it exists, without creating it.
    static AutoreleasePoolManager* existingInstance();

    AutoreleasePoolManager(const AutoreleasePoolManager&) = delete;
    AutoreleasePoolManager& operator=(const AutoreleasePoolManager&) = delete;

    // Null only when every pool has been destroyed.
    AutoreleasePool* getCurrentPool() const;
    void push(AutoreleasePool* pool);
    // Takes the pool off the stack; called by the pool's destructor.
    void pop(AutoreleasePool* pool);

private:
    AutoreleasePoolManager();
    ~AutoreleasePoolManager();

    std::vector<AutoreleasePool*> _releasePoolStack;
};

}  // namespace dk
