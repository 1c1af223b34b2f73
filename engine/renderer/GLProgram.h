#pragma once
// Least stand-in for a GL program: a plain reference-counted object until shaders exist. use and
// setBuiltinUniforms do nothing yet, so a drawer's own current program stays in effect.
#include "engine/core/Ref.h"
#include "engine/core/math/Mat4.h"

namespace dk {

class GLProgram : public Ref {
public:
    void use() {}
    void setBuiltinUniforms(const Mat4& /*modelView*/) {}
};

}  // namespace dk
