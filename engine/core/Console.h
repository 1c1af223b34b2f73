#pragma once
// Placeholder for the debug console the director owns; it has no commands yet.

#include "engine/core/Ref.h"

namespace dk {

class Console : public Ref {};

}  // namespace dk
