#pragma once
// What a built match consists of, as one JSON object: its layers and their z orders, where the
// balls, net, clock, fire and obstacles hang, the physics bodies by kind, one entry per edge and
// sensor segment, the "EGround" edge and ground line, the storm's hold on the net, and the
// resident memory readings taken while the frames ran.
#include <string>
#include <vector>

class XJGameController;

namespace match_runner {

// The process's resident memory after a frame.
struct ResidentReading {
    long frame = 0;
    long kilobytes = 0;
};

std::string summarize(const XJGameController& controller, int frames,
                      const std::vector<ResidentReading>& resident = {});

}  // namespace match_runner
