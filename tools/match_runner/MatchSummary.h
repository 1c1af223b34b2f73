#pragma once
// What a built match consists of, as one JSON object: its layers and their z orders, where the
// balls, net, clock, fire and obstacles hang, the physics bodies by kind, one entry per edge and
// sensor segment, the "EGround" edge and ground line, and the storm's hold on the net.
#include <string>

class XJGameController;

namespace match_runner {

std::string summarize(const XJGameController& controller, int frames);

}  // namespace match_runner
