#pragma once
// Hands out the ids of the renderer's extra render queues and takes them back. Released ids are
// reused last-released first, so the number of queues grows only when none is free.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/base/Ref.h"

namespace dk {

class Renderer;

class GroupCommandManager : public Ref {
public:
    explicit GroupCommandManager(Renderer* renderer);

    std::int32_t acquireGroupId();
    void releaseGroupId(std::int32_t groupID);
    bool isInUse(std::int32_t groupID) const;
    // Unique per manager in the process, so a command can tell whether its id came from this one.
    std::uint64_t getSerial() const { return _serial; }

private:
    Renderer* _renderer;
    std::uint64_t _serial;
    std::unordered_map<std::int32_t, bool> _groupMapping;
    std::vector<std::int32_t> _unusedIDs;
};

}  // namespace dk
