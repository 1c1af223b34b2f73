#pragma once
#include <cstdint>

#include "engine/core/base/Ref.h"

namespace dk {

class Node;

// Something that happened to the game from outside the frame loop. Events belong to their sender;
// the dispatcher never keeps or retains one.
class Event : public Ref {
public:
    enum class Type : std::int32_t {
        TOUCH = 0,
        KEYBOARD = 1,
        ACCELERATION = 2,
        MOUSE = 3,
        FOCUS = 4,
        GAME_CONTROLLER = 5,
        CUSTOM = 6,
    };

    explicit Event(Type type);
    ~Event() override;

    Type getType() const { return _type; }
    // Once stopped, the dispatcher calls no further listener for this event. Never cleared.
    void stopPropagation() { _isStopped = true; }
    bool isStopped() const { return _isStopped; }
    // The node of the listener being called (null for fixed-priority listeners); set by the dispatcher.
    Node* getCurrentTarget() const { return _currentTarget; }
    void setCurrentTarget(Node* target) { _currentTarget = target; }

protected:
    Type _type;
    bool _isStopped = false;
    Node* _currentTarget = nullptr;
};

}  // namespace dk
