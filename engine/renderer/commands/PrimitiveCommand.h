#pragma once
// One primitive with its own texture, blend and program state. Placeholder: nothing in the engine
// makes primitives yet; the renderer only needs the execute step.

#include "engine/renderer/commands/RenderCommand.h"

namespace dk {

class PrimitiveCommand : public RenderCommand {
public:
    PrimitiveCommand() { _type = Type::PRIMITIVE; }
    virtual void execute() {}
};

}  // namespace dk
