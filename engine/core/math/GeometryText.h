#pragma once

#include <string>

#include "engine/core/math/Rect.h"
#include "engine/core/math/Size.h"
#include "engine/core/math/Vec2.h"

namespace dk {

// The text forms in which property lists store points ("{x,y}"), sizes ("{w,h}") and rectangles
// ("{{x,y},{w,h}}"). Malformed text gives zero values.
Vec2 vec2FromString(const std::string& text);
Size sizeFromString(const std::string& text);
Rect rectFromString(const std::string& text);

}  // namespace dk
