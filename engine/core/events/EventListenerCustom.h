#pragma once
#include <functional>
#include <string>

#include "engine/core/events/EventListener.h"

namespace dk {

class EventCustom;

// Named events; filed under the event name.
class EventListenerCustom : public EventListener {
public:
    static EventListenerCustom* create(const std::string& eventName, const std::function<void(EventCustom*)>& callback);
    bool init(const ListenerID& listenerId, const std::function<void(EventCustom*)>& callback);

    // Available only with a callback.
    bool checkAvailable() override;
    EventListenerCustom* clone() override;

    std::function<void(EventCustom*)> onCustomEvent;

private:
    EventListenerCustom() = default;
};

}  // namespace dk
