#pragma once
// Least stand-in for a GL program: a plain reference-counted object until shaders exist.
#include "engine/core/Ref.h"

namespace dk {

class GLProgram : public Ref {};

}  // namespace dk
