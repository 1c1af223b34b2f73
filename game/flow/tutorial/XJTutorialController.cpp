#include "game/flow/tutorial/XJTutorialController.h"

void XJTutorialController::buildScript(const dk::Vec2& basketPosition, bool levelMode) {
    basketPosition_ = basketPosition;
    levelMode_ = levelMode;
}

void XJTutorialController::runCurrentStep() {
    if (finished_) {
        finished_();
    }
}
