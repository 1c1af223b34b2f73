/*
 * Runs an instant action by updating it at full progress in its single step.
 */
#include "engine/scene/actions/ActionInstant.h"

namespace dk {

void ActionInstant::step(float) { update(1.0f); }

}  // namespace dk
