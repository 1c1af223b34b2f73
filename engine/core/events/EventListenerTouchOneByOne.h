#pragma once
#include <functional>
#include <vector>

#include "engine/core/events/EventListener.h"

namespace dk {

class Touch;

// Sees each finger on its own: claims it at began (onTouchBegan answers true) and then alone receives
// its later phases; with swallowing on, a claimed finger goes to no later listener.
class EventListenerTouchOneByOne : public EventListener {
public:
    static constexpr char LISTENER_ID[] = "__dk_touch_one_by_one";

    static EventListenerTouchOneByOne* create();
    bool init();

    // Available once onTouchBegan is set.
    bool checkAvailable() override;
    // Keeps the callbacks, the claimed touches and the swallow flag.
    EventListenerTouchOneByOne* clone() override;

    void setSwallowTouches(bool swallow) { _needSwallow = swallow; }
    bool isSwallowTouches() const { return _needSwallow; }
    // The fingers this listener claimed and that have not lifted yet; kept by the touch dispatch.
    std::vector<Touch*>& getClaimedTouches() { return _claimedTouches; }
    const std::vector<Touch*>& getClaimedTouches() const { return _claimedTouches; }

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

private:
    EventListenerTouchOneByOne() = default;

    std::vector<Touch*> _claimedTouches;
    bool _needSwallow = false;
};

}  // namespace dk
