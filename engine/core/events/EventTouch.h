#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/events/Event.h"

namespace dk {

class Touch;

// One phase of one or more fingers. The touches are not retained.
class EventTouch : public Event {
public:
    // The most fingers the GL view tracks at once.
    static constexpr std::size_t MAX_TOUCHES = 15;

    enum class EventCode : std::int32_t {
        BEGAN = 0,
        MOVED = 1,
        ENDED = 2,
        CANCELLED = 3,
    };

    EventTouch();

    EventCode getEventCode() const { return _eventCode; }
    void setEventCode(EventCode code) { _eventCode = code; }
    const std::vector<Touch*>& getTouches() const { return _touches; }
    void setTouches(const std::vector<Touch*>& touches) { _touches = touches; }

private:
    EventCode _eventCode = EventCode::BEGAN;
    std::vector<Touch*> _touches;
};

}  // namespace dk
