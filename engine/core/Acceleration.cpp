/*
 * Gives Acceleration's destructor its default body here, outside the class.
 */
#include "engine/core/Acceleration.h"

namespace dk {

Acceleration::~Acceleration() = default;

}  // namespace dk
