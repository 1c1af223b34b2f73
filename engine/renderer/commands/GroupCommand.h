#pragma once
// Stands in a render queue for a whole subtree, whose commands go into a queue of their own. The
// command keeps one queue id for its whole life, and gives it back only to the renderer it came
// from: a command outliving its renderer must not free an id a newer renderer has handed out.

#include <cstdint>

#include "engine/renderer/commands/RenderCommand.h"

namespace dk {

class GroupCommand : public RenderCommand {
public:
    GroupCommand();
    ~GroupCommand() override;
    GroupCommand(const GroupCommand&) = delete;
    GroupCommand& operator=(const GroupCommand&) = delete;

    void init(float globalOrder);
    std::int32_t getRenderQueueID() const { return _renderQueueID; }

private:
    void acquire();
    void release();

    std::int32_t _renderQueueID = -1;
    std::uint64_t _managerSerial = 0;
};

}  // namespace dk
