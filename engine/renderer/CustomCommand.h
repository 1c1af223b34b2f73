#pragma once
// A render command that runs its own GL calls when the renderer reaches it.

#include <functional>

#include "engine/renderer/RenderCommand.h"

namespace dk {

class CustomCommand : public RenderCommand {
public:
    CustomCommand() { _type = Type::CUSTOM; }

    using RenderCommand::init;
    // Sets only the order.
    void init(float globalZOrder) { _globalOrder = globalZOrder; }

    // An empty function does nothing.
    void execute() const {
        if (func) func();
    }

    std::function<void()> func;
};

}  // namespace dk
