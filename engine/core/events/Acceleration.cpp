/*
 * Defines the accelerometer sample's destructor out of line; it does nothing beyond member
 * cleanup.
 */
#include "engine/core/events/Acceleration.h"

namespace dk {

Acceleration::~Acceleration() = default;

}  // namespace dk
