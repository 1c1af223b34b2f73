#pragma once
// The full-screen node that holds the balls, their shadows and the next-ball marker, and takes
// every touch no node above it claims: that touch is the aiming gesture, handed to the match
// controller. Nothing below it receives touches.
#include "engine/core/base/RefPtr.h"
#include "engine/core/events/EventListenerTouchOneByOne.h"
#include "engine/scene/Node.h"

class XJGameController;

class XJBallContainer : public dk::Node {
public:
    XJBallContainer() = default;
    ~XJBallContainer() override;
    XJBallContainer(const XJBallContainer&) = delete;
    XJBallContainer& operator=(const XJBallContainer&) = delete;

    // Anchor (0, 0), at the visible origin, as large as the visible rectangle.
    bool init() override;

    // The first enabling creates the touch listener (one by one, swallowing) and registers it for
    // this node. While disabled the listener stays but neither claims nor forwards a touch.
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    dk::EventListenerTouchOneByOne* getTouchListener() const { return touchListener_.get(); }

    void setController(XJGameController* controller) { controller_ = controller; }
    XJGameController* getController() const { return controller_; }

private:
    XJGameController* controller_ = nullptr;  // not owned
    dk::RefPtr<dk::EventListenerTouchOneByOne> touchListener_;
    bool touchEnabled_ = false;
};
