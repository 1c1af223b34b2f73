#pragma once
// Draws a whole texture atlas in one call. Placeholder: the command type only; the atlas draw
// arrives with the full class.

#include "engine/renderer/RenderCommand.h"

namespace dk {

class BatchCommand : public RenderCommand {
public:
    BatchCommand() { _type = Type::BATCH; }
    void execute() {}
};

}  // namespace dk
