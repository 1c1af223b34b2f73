/*
 * A minimal render command: the constructor tags it CUSTOM and execute forwards to the stored
 * callback.
 */
#include "engine/renderer/commands/CustomCommand.h"

namespace dk {

CustomCommand::CustomCommand() { _type = Type::CUSTOM; }

CustomCommand::~CustomCommand() = default;

void CustomCommand::init(float globalZOrder) { _globalOrder = globalZOrder; }

void CustomCommand::execute() const {
    if (func) func();
}

}  // namespace dk
