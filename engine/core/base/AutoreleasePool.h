#pragma once
#include <string>
#include <vector>

namespace dk {

class Ref;

// Queue of references to drop later. Pools stack in the AutoreleasePoolManager: a pool pushes itself
// when constructed and pops itself when destroyed, and autorelease always goes to the top one.
class AutoreleasePool {
public:
    explicit AutoreleasePool(std::string name);
    ~AutoreleasePool();

    AutoreleasePool(const AutoreleasePool&) = delete;
    AutoreleasePool& operator=(const AutoreleasePool&) = delete;

    // Queues one release of the object; no retain. The same object may be queued several times.
    void addObject(Ref* object);
    // Releases every queued object once per time it was queued, oldest first.
    void clear();

    const std::string& getName() const { return _name; }
    std::size_t getObjectCount() const { return _managedObjects.size(); }

private:
    std::vector<Ref*> _managedObjects;
    std::string _name;
};

}  // namespace dk
