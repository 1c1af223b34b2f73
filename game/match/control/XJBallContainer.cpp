/*
 * Covers the visible area. Once touch is enabled, it forwards each touch phase to the controller
 * through one swallowing listener registered for this node.
 */
#include "game/match/control/XJBallContainer.h"

#include "engine/core/events/EventDispatcher.h"
#include "engine/core/events/EventListenerTouchOneByOne.h"
#include "game/match/control/XJGameController.h"
#include "game/match/support/XJUtilities.h"

XJBallContainer::~XJBallContainer() {
    // The listener's callbacks capture this, so the listener must leave the dispatcher before the
    // node goes.
    if (touchListener_) {
        getEventDispatcher()->removeEventListener(touchListener_);
        touchListener_ = nullptr;
    }
}

bool XJBallContainer::init() {
    if (!dk::Node::init()) return false;
    XJUtilities::coverVisibleArea(this);
    return true;
}

void XJBallContainer::setTouchEnabled(bool enabled) {
    touchEnabled_ = enabled;
    // Disabling only clears the flag; enabling again reuses the listener made the first time.
    if (!enabled || touchListener_) return;

    auto* listener = dk::EventListenerTouchOneByOne::create();
    if (!listener) return;
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](dk::Touch* touch, dk::Event* event) {
        // While disabled, returning false leaves the touch unclaimed. Once enabled, a touch is
        // claimed even without a controller, and its later phases then go nowhere.
        if (!touchEnabled_) return false;
        if (controller_) controller_->onTouchBegan(touch, event);
        return true;
    };
    listener->onTouchMoved = [this](dk::Touch* touch, dk::Event* event) {
        if (touchEnabled_ && controller_) controller_->onTouchMoved(touch, event);
    };
    listener->onTouchEnded = [this](dk::Touch* touch, dk::Event* event) {
        if (touchEnabled_ && controller_) controller_->onTouchEnded(touch, event);
    };
    listener->onTouchCancelled = [this](dk::Touch* touch, dk::Event* event) {
        if (touchEnabled_ && controller_) controller_->onTouchCancelled(touch, event);
    };
    touchListener_.reset(listener);
    getEventDispatcher()->addListenerForNode(listener, this);
}
