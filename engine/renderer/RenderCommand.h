/*
 * Declares the base command. Subclasses set _type, and init fills in the global order, the 3D flag
 * and, for 3D commands, the depth from the visiting camera. Render queues read these getters to
 * place a command: the sign of the global order first, then 3D and transparency, then depth or
 * order for sorting.
 */
#pragma once
// Base of the records nodes hand to the renderer: the fields the renderer orders and batches by.

#include <cstdint>

#include "engine/core/math/Mat4.h"

namespace dk {

class RenderCommand {
public:
    enum class Type : std::int32_t {
        UNSET = 0,
        CUSTOM = 2,
        BATCH = 3,
        GROUP = 4,
        MESH = 5,
        PRIMITIVE = 6,
        TRIANGLES = 7,
    };
    static constexpr std::uint32_t FLAGS_RENDER_AS_3D = 8;

    virtual ~RenderCommand() = default;

    void init(float globalZOrder, const Mat4& modelViewTransform, std::uint32_t flags);

    Type getType() const { return _type; }
    float getGlobalOrder() const { return _globalOrder; }
    bool isTransparent() const { return _isTransparent; }
    void setTransparent(bool transparent) { _isTransparent = transparent; }
    bool isSkipBatching() const { return _skipBatching; }
    void setSkipBatching(bool skip) { _skipBatching = skip; }
    bool is3D() const { return _is3D; }
    void set3D(bool value) { _is3D = value; }
    float getDepth() const { return _depth; }

protected:
    RenderCommand() = default;

    Type _type = Type::UNSET;
    float _globalOrder = 0.0f;
    // Commands start transparent, so a 3D command at order 0 goes to the transparent list unless
    // it is marked otherwise.
    bool _isTransparent = true;
    bool _skipBatching = false;
    bool _is3D = false;
    float _depth = 0.0f;
};

}  // namespace dk
