/*
 * Stores a wheel event's view location and scroll amounts. getLocation converts to GL coordinates
 * through the director's view on each call.
 */
#include "engine/core/events/EventMouse.h"

#include "engine/core/Director.h"

namespace dk {

EventMouse::EventMouse(const Vec2& locationInView, float scrollX, float scrollY)
    : Event(Type::MOUSE), _locationInView(locationInView), _scrollX(scrollX), _scrollY(scrollY) {}

Vec2 EventMouse::getLocation() const { return Director::getInstance()->convertToGL(_locationInView); }

}  // namespace dk
