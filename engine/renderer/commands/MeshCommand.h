#pragma once
// A mesh drawn through its own buffers. Placeholder: nothing in the engine makes meshes yet; the
// renderer's batching of meshes runs against the material id and the four draw steps here.

#include <cstdint>

#include "engine/renderer/commands/RenderCommand.h"

namespace dk {

class MeshCommand : public RenderCommand {
public:
    MeshCommand() { _type = Type::MESH; }

    std::int32_t getMaterialID() const { return _materialID; }
    void setMaterialID(std::int32_t id) { _materialID = id; }

    // Binds what a run of equal meshes shares.
    virtual void preBatchDraw() {}
    // Draws this mesh inside a run.
    virtual void batchDraw() {}
    // Unbinds what preBatchDraw bound.
    virtual void postBatchDraw() {}
    // Binds, draws and unbinds on its own.
    virtual void execute() {}

protected:
    std::int32_t _materialID = 0;
};

}  // namespace dk
