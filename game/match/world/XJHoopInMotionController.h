#pragma once
// Moves the whole basket in fields whose hoop moves: an invisible motion node runs two endless eased
// back-and-forth movements, and every frame after the physics step the basket's bodies (backboard
// and rim edges, the basket body, the three basket sensors, the net's top row) and the structure's
// sprites are placed to follow it. Main thread only.
#include <string>
#include <vector>

#include "engine/core/base/RefPtr.h"
#include "engine/core/math/Vec2.h"
#include "game/match/world/XJBasketPart.h"
#include "game/match/world/XJMovingBody.h"

class b2Body;
class XJGameController;
namespace dk {
class Node;
}

class XJHoopInMotionController {
public:
    static constexpr const char* kEngineOnEvent = "GAMEPLAY_SPACE_ENGINE_ON";
    static constexpr const char* kEngineOffEvent = "GAMEPLAY_SPACE_ENGINE_OFF";

    XJHoopInMotionController() = default;
    ~XJHoopInMotionController();
    XJHoopInMotionController(const XJHoopInMotionController&) = delete;
    XJHoopInMotionController& operator=(const XJHoopInMotionController&) = delete;

    void setController(XJGameController* controller) { controller_ = controller; }
    XJGameController* getController() const { return controller_; }

    // Collects the bodies, reads the motion's parameters from the field, creates the motion node on
    // the controller's foreground layer and computes every offset. Throws XJMissingWorldElement,
    // before changing anything, when the registry lacks one of the basket's six bodies.
    void init();
    // Copies the structure's parts; "BWheel" parts become wheels (the last one sets the radius)
    // and the part "BShadow" the shadow. Called before init.
    void setStructureParts(const std::vector<XJBasketPart>& parts);
    // Starts the two endless movements.
    void initMotion();
    // After the physics step: bodies and parts follow the motion node. Nothing before initMotion.
    void update();
    void pauseMotion();
    void resumeMotion();

    const std::vector<XJMovingBody>& getBodies() const { return bodies_; }
    const std::vector<XJBasketPart>& getParts() const { return parts_; }
    dk::Node* getMotionNode() const { return motionNode_.get(); }
    const dk::Vec2& getStartPosition() const { return startPosition_; }
    float getWheelRadius() const { return wheelRadius_; }
    int getPtm() const { return ptm_; }
    bool isStarted() const { return started_; }

private:
    XJGameController* controller_ = nullptr;  // owns this controller
    int ptm_ = 0;
    std::vector<XJMovingBody> bodies_;
    std::vector<XJBasketPart> parts_;
    dk::RefPtr<dk::Node> motionNode_;  // also the layer's
    b2Body* basketBody_ = nullptr;
    float maxIncreaseX_ = 0.0f;
    float maxIncreaseY_ = 0.0f;
    dk::Vec2 startPosition_;
    float timeV_ = 0.0f;
    float timeH_ = 0.0f;
    bool started_ = false;
    float delay_ = 0.0f;
    float wheelRadius_ = 0.0f;
};
