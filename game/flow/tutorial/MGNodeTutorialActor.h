#pragma once
// A hand that demonstrates the game: it moves over the field and presses one synthetic finger of its
// own, which travels the player's touch path. Its position is the fingertip; while it presses, every
// move sends that finger's moved touch, so the match aims behind the hand. Main thread only.
#include <vector>

#include "engine/core/base/RefPtr.h"
#include "engine/core/events/Touch.h"
#include "engine/scene/Node.h"

class XJTutorialController;

class MGNodeTutorialActor : public dk::Node {
public:
    // A new autoreleased actor without pictures; null when it cannot be made.
    static MGNodeTutorialActor* create();
    MGNodeTutorialActor();
    ~MGNodeTutorialActor() override;
    MGNodeTutorialActor(const MGNodeTutorialActor&) = delete;
    MGNodeTutorialActor& operator=(const MGNodeTutorialActor&) = delete;

    // Pressing: the pressed picture shows (when both pictures are set).
    void beginTouch();
    // Idle again: the idle picture shows.
    void endTouch();

    using dk::Node::setPosition;
    void setPosition(const dk::Vec2& position) override;
    void setPosition3D(const dk::Vec3& position) override;

    // Puts the finger under `position` (a point of the parent's space): the parent's world point
    // (x, y) becomes the view point (x, window height - y), so the touch's location is (x, y) again.
    // False, with the finger left where it was, while the actor has no parent.
    bool placeTouch(const dk::Vec2& position);

    dk::Touch* getTouch() const { return touch_.get(); }
    XJTutorialController* getController() const { return controller_; }
    void setController(XJTutorialController* controller) { controller_ = controller; }
    bool isPressing() const { return pressing_; }
    dk::Node* getIdlePicture() const { return idlePicture_; }
    dk::Node* getPressedPicture() const { return pressedPicture_; }
    // The pictures are children the caller adds; the actor only switches them.
    void setIdlePicture(dk::Node* picture) { idlePicture_ = picture; }
    void setPressedPicture(dk::Node* picture) { pressedPicture_ = picture; }

private:
    // The moved-touch rule: a pressing actor sends its controller's newest active touch.
    void sendMovedTouch();

    dk::RefPtr<dk::Touch> touch_;
    std::vector<dk::Touch*> movedTouches_;  // the one touch of a move, kept between frames
    XJTutorialController* controller_ = nullptr;  // not owned
    bool pressing_ = false;
    dk::Node* idlePicture_ = nullptr;  // child
    dk::Node* pressedPicture_ = nullptr;  // child
};
