/*
 * Keeps the free list and the in-use map behind group ids; acquiring pops the free list and asks
 * the renderer for a new queue only when the list is empty.
 */
#include "engine/renderer/commands/GroupCommandManager.h"

#include "engine/renderer/Renderer.h"

#include <atomic>

namespace dk {

namespace {
// It starts at 1 and is atomic, so managers created on any thread get distinct serials and none
// gets the 0 that a fresh command holds.
std::atomic<std::uint64_t> nextSerial{1};
}  // namespace

GroupCommandManager::GroupCommandManager(Renderer* renderer) : _renderer(renderer), _serial(nextSerial++) {
    _groupMapping.max_load_factor(1.0f);
}

std::int32_t GroupCommandManager::acquireGroupId() {
    std::int32_t id;
    if (!_unusedIDs.empty()) {
        id = _unusedIDs.back();
        _unusedIDs.pop_back();
    } else {
        id = _renderer->createRenderQueue();
    }
    _groupMapping[id] = true;
    return id;
}

void GroupCommandManager::releaseGroupId(std::int32_t groupID) {
    // The entry is kept in the map as false rather than erased, so isInUse reports false for it.
    _groupMapping[groupID] = false;
    _unusedIDs.push_back(groupID);
}

bool GroupCommandManager::isInUse(std::int32_t groupID) const {
    auto it = _groupMapping.find(groupID);
    return it != _groupMapping.end() && it->second;
}

}  // namespace dk
