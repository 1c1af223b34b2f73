#pragma once
// Stands in a render queue for a whole subtree, whose commands go into a queue of their own. The
// command keeps one queue id for its whole life.

#include <cstdint>

#include "engine/renderer/RenderCommand.h"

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
    std::int32_t _renderQueueID = -1;
};

}  // namespace dk
