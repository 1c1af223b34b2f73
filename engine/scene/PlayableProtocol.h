#pragma once
// Interface of nodes that can be started and stopped, such as emitters.

namespace dk {

class PlayableProtocol {
public:
    virtual ~PlayableProtocol() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
};

}  // namespace dk
