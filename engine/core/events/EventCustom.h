#pragma once
#include <string>

#include "engine/core/events/Event.h"

namespace dk {

// A named event; listeners are filed under the name. The user data is never owned.
class EventCustom : public Event {
public:
    explicit EventCustom(const std::string& eventName);

    const std::string& getEventName() const { return _eventName; }
    // Neither owned nor retained: the sender keeps it alive for the dispatch.
    void* getUserData() const { return _userData; }
    void setUserData(void* data) { _userData = data; }

protected:
    void* _userData = nullptr;
    std::string _eventName;
};

}  // namespace dk
