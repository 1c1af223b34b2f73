/*
 * Creates the tutorial's blocking layer and its one-by-one touch listener; the layer keeps the
 * listener and removes it from the dispatcher in its destructor.
 */
#include "game/flow/tutorial/MGTutorialTouchLayer.h"

#include <new>

#include "engine/core/events/EventDispatcher.h"
#include "game/flow/tutorial/XJTutorialController.h"

MGTutorialTouchLayer* MGTutorialTouchLayer::create() {
    auto* layer = new (std::nothrow) MGTutorialTouchLayer();
    if (layer) layer->autorelease();
    return layer;
}

MGTutorialTouchLayer::~MGTutorialTouchLayer() {
    if (listener_) getEventDispatcher()->removeEventListener(listener_);
}

bool MGTutorialTouchLayer::initWithController(XJTutorialController* controller) {
    if (!dk::Layer::init()) return false;
    controller_ = controller;
    auto* listener = dk::EventListenerTouchOneByOne::create();
    if (!listener) return false;
    listener->setSwallowTouches(true);
    // Returning true claims the touch and, with swallowing on, keeps it from listeners below; a
    // hand's touch returns false and passes on to the field.
    listener->onTouchBegan = [this](dk::Touch* touch, dk::Event*) {
        return !(controller_ && controller_->isActorTouch(touch));
    };
    listener_.reset(listener);
    getEventDispatcher()->addListenerForNode(listener, this);
    return true;
}
