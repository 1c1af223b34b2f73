#pragma once
// An air-conditioner unit of the street field: a back plate and a blade behind the unit's grille,
// the blade turning once every turn time, forever. Main thread only.
#include "engine/core/math/Vec2.h"
#include "engine/scene/Node.h"

namespace dk {
class Sprite;
}

class XJFan : public dk::Node {
public:
    static XJFan* create();

    // Builds the unit at the position; false when one of its frames is not loaded.
    bool initFan(dk::Vec2 position, float turnTime);
    // The blade turns a full circle every turn time, forever.
    void startFan();

    float getTurnTime() const { return turnTime_; }
    dk::Sprite* getBlade() const { return blade_; }

protected:
    XJFan() = default;

private:
    float turnTime_ = 0.0f;
    dk::Sprite* blade_ = nullptr;  // a grandchild
};
