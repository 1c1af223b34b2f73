#pragma once
// The invisible layer over the ball container during a tutorial: it claims and swallows every touch
// that is not a hand's, so the player's fingers neither aim nor throw while the hands demonstrate.
// Nodes drawn above the ball container (the head-up display, dialogs, the panels) still get theirs.
#include "engine/core/base/RefPtr.h"
#include "engine/core/events/EventListenerTouchOneByOne.h"
#include "engine/scene/Layer.h"

class XJTutorialController;

class MGTutorialTouchLayer : public dk::Layer {
public:
    // A new autoreleased layer, not yet initialised.
    static MGTutorialTouchLayer* create();
    MGTutorialTouchLayer() = default;
    ~MGTutorialTouchLayer() override;
    MGTutorialTouchLayer(const MGTutorialTouchLayer&) = delete;
    MGTutorialTouchLayer& operator=(const MGTutorialTouchLayer&) = delete;

    // The layer and its swallowing listener, registered for this node.
    bool initWithController(XJTutorialController* controller);

    XJTutorialController* getController() const { return controller_; }
    // Without a controller every touch is claimed.
    void setController(XJTutorialController* controller) { controller_ = controller; }
    dk::EventListenerTouchOneByOne* getTouchListener() const { return listener_.get(); }

private:
    XJTutorialController* controller_ = nullptr;  // not owned
    dk::RefPtr<dk::EventListenerTouchOneByOne> listener_;
};
