#pragma once
// Base of the records a node's draw fills and hands to the renderer. The renderer orders commands by
// these fields and executes them by type; the command stays the node's and must live until the frame
// has been rendered.

#include <cstdint>

#include "engine/core/math/Mat4.h"

namespace dk {

class RenderCommand {
public:
    // The renderer's dispatch is fixed to these numbers; 1 is used by no command.
    enum class Type : std::int32_t {
        UNSET = 0,
        CUSTOM = 2,
        BATCH = 3,
        GROUP = 4,
        MESH = 5,
        PRIMITIVE = 6,
        TRIANGLES = 7,
    };
    // Node draw flag: the command is drawn as 3D and sorted by its depth in the camera's view.
    static constexpr std::uint32_t DRAW_AS_3D = 8;

    virtual ~RenderCommand() = default;

    // Stores the global order. With DRAW_AS_3D the command becomes 3D and takes its depth from the
    // camera being rendered (left as it was when none is); without, 3D and the depth are reset.
    void init(float globalZOrder, const Mat4& modelViewTransform, std::uint32_t flags);

    Type getType() const { return _type; }
    // The order among all commands of a frame: below 0 before the scene graph, above 0 after.
    float getGlobalOrder() const { return _globalOrder; }
    bool isTransparent() const { return _isTransparent; }
    void setTransparent(bool transparent) { _isTransparent = transparent; }
    bool isSkipBatching() const { return _skipBatching; }
    void setSkipBatching(bool skip) { _skipBatching = skip; }
    bool is3D() const { return _is3D; }
    void set3D(bool value) { _is3D = value; }
    // The command's z in view space, for sorting the 3D lists.
    float getDepth() const { return _depth; }

protected:
    RenderCommand() = default;

    Type _type = Type::UNSET;
    float _globalOrder = 0.0f;
    bool _isTransparent = true;
    bool _skipBatching = false;
    bool _is3D = false;
    float _depth = 0.0f;
};

}  // namespace dk
