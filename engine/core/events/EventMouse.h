#pragma once
#include "engine/core/events/Event.h"
#include "engine/core/math/Vec2.h"

namespace dk {

// The mouse wheel over the window. The buttons and motion of the mouse arrive as touches; only the
// wheel, which has no touch of its own, is a mouse event.
class EventMouse : public Event {
public:
    // location: where the pointer is, in view coordinates (design points, origin at the top left,
    // as a touch's location in view). scrollX, scrollY: wheel steps, fractions from touchpads;
    // x positive to the right, y positive away from the user, as the desktop reports them (its
    // natural-scrolling choice already applied).
    EventMouse(const Vec2& locationInView, float scrollX, float scrollY);

    const Vec2& getLocationInView() const { return _locationInView; }
    // In GL coordinates (origin at the bottom left), as Touch::getLocation.
    Vec2 getLocation() const;
    float getScrollX() const { return _scrollX; }
    float getScrollY() const { return _scrollY; }

private:
    Vec2 _locationInView;
    float _scrollX;
    float _scrollY;
};

}  // namespace dk
