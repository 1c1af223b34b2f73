#include "engine/core/BackgroundTicks.h"

#include <algorithm>
#include <utility>

namespace dk {

std::vector<BackgroundTicks::Entry>& BackgroundTicks::entries() {
    // Never destroyed: the layers that add callbacks live until the process ends.
    static auto* list = new std::vector<Entry>();
    return *list;
}

void BackgroundTicks::add(const void* key, Callback callback) {
    auto& list = entries();
    const auto it = std::find_if(list.begin(), list.end(), [key](const Entry& e) { return e.key == key; });
    if (it != list.end()) {
        it->callback = std::move(callback);
    } else {
        list.push_back(Entry{key, std::move(callback)});
    }
}

void BackgroundTicks::remove(const void* key) {
    std::erase_if(entries(), [key](const Entry& e) { return e.key == key; });
}

void BackgroundTicks::run(float dt) {
    // Over a copy, so a callback may change the list.
    const std::vector<Entry> now = entries();
    for (const Entry& entry : now) {
        if (entry.callback) entry.callback(dt);
    }
}

}  // namespace dk
