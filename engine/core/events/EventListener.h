#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/base/Ref.h"

namespace dk {

class Event;
class Node;

// Receives events of one listener id. The dispatcher files listeners by id only; the type is
// informational. A listener is offered an event only while it is enabled, not paused and registered.
class EventListener : public Ref {
public:
    enum class Type : std::int32_t {
        TOUCH_ONE_BY_ONE = 1,
        TOUCH_ALL_AT_ONCE = 2,
        KEYBOARD = 3,
        MOUSE = 4,
        ACCELERATION = 5,
        CUSTOM = 8,
    };
    using ListenerID = std::string;

    ~EventListener() override;

    bool init(Type type, const ListenerID& listenerId, const std::function<void(Event*)>& callback);

    // Whether the listener has what it needs to be registered.
    virtual bool checkAvailable();
    // An unregistered, paused copy with the kind's callbacks (autoreleased).
    virtual EventListener* clone() = 0;

    // The owner's switch.
    void setEnabled(bool enabled) { _isEnabled = enabled; }
    bool isEnabled() const { return _isEnabled; }

    // The rest belongs to the dispatcher.
    void setPaused(bool paused) { _paused = paused; }
    bool isPaused() const { return _paused; }
    void setRegistered(bool registered) { _isRegistered = registered; }
    bool isRegistered() const { return _isRegistered; }
    // 0 means ordered by the associated node in the scene graph.
    void setFixedPriority(int priority) { _fixedPriority = priority; }
    int getFixedPriority() const { return _fixedPriority; }
    // The node is not retained: it removes its listeners before it goes.
    void setAssociatedNode(Node* node) { _node = node; }
    Node* getAssociatedNode() const { return _node; }
    Type getType() const { return _type; }
    const ListenerID& getListenerID() const { return _listenerID; }
    // Called by the dispatcher for every non-touch event.
    const std::function<void(Event*)>& getEventCallback() const { return _onEvent; }

protected:
    EventListener() = default;

    std::function<void(Event*)> _onEvent;
    Type _type = Type::CUSTOM;
    ListenerID _listenerID;
    bool _isRegistered = false;
    int _fixedPriority = 0;
    Node* _node = nullptr;
    bool _paused = true;
    bool _isEnabled = true;
};

// Ids of event types that have no listener kind of their own; such events reach only listeners
// filed under the same string.
inline constexpr char LISTENER_ID_FOCUS[] = "__dk_focus_event";
inline constexpr char LISTENER_ID_GAME_CONTROLLER[] = "__dk_controller";
inline constexpr char LISTENER_ID_MOUSE[] = "__dk_mouse";

// The id an event is dispatched under: by type, a custom event by its name, anything unknown (and
// touch events, which the dispatcher sends to both touch ids) by the empty id.
EventListener::ListenerID listenerIdForEvent(const Event* event);

}  // namespace dk
