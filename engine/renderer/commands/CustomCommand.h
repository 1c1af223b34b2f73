#pragma once
// A render command that runs its owner's own GL calls when the renderer reaches it, after the
// renderer has drawn the triangles queued before it.

#include <functional>

#include "engine/renderer/commands/RenderCommand.h"

namespace dk {

class CustomCommand : public RenderCommand {
public:
    CustomCommand();
    ~CustomCommand() override;

    using RenderCommand::init;
    // Sets only the order: the 3D flag and the depth keep their values.
    void init(float globalZOrder);

    // Calls func when it is set; an empty one does nothing.
    void execute() const;

    std::function<void()> func;
};

}  // namespace dk
