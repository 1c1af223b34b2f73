#pragma once
// What runs while the application draws nothing (its window minimised, or no scene yet): the few
// callbacks that must not starve then, such as the network and the answers of the services. The
// application's main loop runs them instead of a frame; the scheduler, its timers and the scene
// wait for the next frame. Engine thread only.
#include <functional>
#include <vector>

namespace dk {

class BackgroundTicks {
public:
    using Callback = std::function<void(float dt)>;

    // Adds the key's callback, or replaces it when the key has one.
    static void add(const void* key, Callback callback);
    static void remove(const void* key);
    // Each callback once, in the order added, with `dt` in seconds. A callback may add or remove
    // others: the change counts from the next run.
    static void run(float dt);

private:
    struct Entry {
        const void* key;
        Callback callback;
    };
    static std::vector<Entry>& entries();
};

}  // namespace dk
