#pragma once
// An on/off switch: a tap flips it and tells the owner the new state; setOn shows a state silently.
// Starts on.
#include <functional>

#include "engine/scene/Node.h"

namespace dk {
class Sprite;
}

class GUISwitch : public dk::Node {
public:
    // Null when its pictures are not loaded.
    static GUISwitch* create();

    // Shows the state without telling the owner.
    void setOn(bool on);
    bool isOn() const { return isOn_; }
    dk::Sprite* getOnSprite() const { return onSprite_; }
    dk::Sprite* getOffSprite() const { return offSprite_; }

    // Told the new state after every tap; assigned by the owner.
    std::function<void(bool)> onChange;

protected:
    GUISwitch() = default;
    bool init() override;

private:
    void show(bool on);

    bool isOn_ = true;
    dk::Sprite* onSprite_ = nullptr;  // child
    dk::Sprite* offSprite_ = nullptr;  // child
};
