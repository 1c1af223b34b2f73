#pragma once
#include <functional>
#include <vector>

#include "engine/core/events/EventListener.h"

namespace dk {

class Touch;

// Receives, in one call per phase, every finger that no one-by-one listener swallowed.
class EventListenerTouchAllAtOnce : public EventListener {
public:
    static constexpr char LISTENER_ID[] = "__dk_touch_all_at_once";

    static EventListenerTouchAllAtOnce* create();
    bool init();

    // Available once any of the four callbacks is set.
    bool checkAvailable() override;
    EventListenerTouchAllAtOnce* clone() override;

    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesBegan;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesMoved;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesEnded;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesCancelled;

private:
    EventListenerTouchAllAtOnce() = default;
};

}  // namespace dk
