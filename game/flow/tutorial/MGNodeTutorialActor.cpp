/*
 * Drives the demonstrating hand's own synthetic touch. A press or release swaps its two pictures.
 * Each repositioning while pressing turns the new fingertip into a view-space point and sends one
 * moved-touch event through the tutorial controller.
 */
#include "game/flow/tutorial/MGNodeTutorialActor.h"

#include <new>

#include "engine/core/Director.h"
#include "game/flow/tutorial/XJTutorialController.h"

MGNodeTutorialActor* MGNodeTutorialActor::create() {
    // adopt takes the single reference of the nothrow allocation. release hands it over before
    // autorelease, so a failed init frees the actor through the RefPtr instead.
    auto actor = dk::RefPtr<MGNodeTutorialActor>::adopt(new (std::nothrow) MGNodeTutorialActor());
    if (!actor || !actor->init()) return nullptr;
    MGNodeTutorialActor* made = actor.release();
    made->autorelease();
    return made;
}

MGNodeTutorialActor::MGNodeTutorialActor() : touch_(dk::RefPtr<dk::Touch>::adopt(new dk::Touch())) {}

MGNodeTutorialActor::~MGNodeTutorialActor() = default;

void MGNodeTutorialActor::beginTouch() {
    pressing_ = true;
    if (idlePicture_ && pressedPicture_) {
        pressedPicture_->setVisible(true);
        idlePicture_->setVisible(false);
    }
}

void MGNodeTutorialActor::endTouch() {
    pressing_ = false;
    if (idlePicture_ && pressedPicture_) {
        pressedPicture_->setVisible(false);
        idlePicture_->setVisible(true);
    }
}

void MGNodeTutorialActor::setPosition(const dk::Vec2& position) {
    dk::Node::setPosition(position);
    sendMovedTouch();
}

void MGNodeTutorialActor::setPosition3D(const dk::Vec3& position) {
    dk::Node::setPosition3D(position);
    sendMovedTouch();
}

bool MGNodeTutorialActor::placeTouch(const dk::Vec2& position) {
    dk::Node* parent = getParent();
    if (!parent) return false;
    const dk::Vec2 world = parent->convertNodeToWorld(position);
    // The y axis is flipped against the window height: a world point (100, 300) in a window 1136
    // high becomes the view point (100, 836).
    const float height = dk::Director::getInstance()->getWinSize().height;
    touch_->setTouchInfo(0, world.x, height - world.y, 0.0f, 0.0f);
    return true;
}

void MGNodeTutorialActor::sendMovedTouch() {
    if (!pressing_ || !controller_) return;
    dk::Touch* newest = controller_->getNewestActiveTouch();
    if (!newest) return;
    // placeTouch's result is ignored, so without a parent touch_ keeps its old place. The
    // dispatched touch is the controller's newest active one, sent in a reused one-element vector.
    placeTouch(getPosition());
    movedTouches_.assign(1, newest);
    controller_->dispatchTouchMoved(movedTouches_);
}
