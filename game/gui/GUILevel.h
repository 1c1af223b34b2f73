#pragma once
// A level ring: a back picture and a front arc drawn by the program "pwarc" up to the progress.
// No screen shows one yet, and no such program is registered: without it the front is drawn whole.
#include "engine/scene/Node.h"

namespace dk {
class Sprite;
}

class GUILevel : public dk::Node {
public:
    // Null when its pictures are not loaded.
    static GUILevel* create();

    // A fraction between 0 and 1.
    void setProgress(float progress);
    float getProgress() const { return progress_; }
    dk::Sprite* getFront() const { return front_; }

protected:
    GUILevel() = default;
    bool init() override;

private:
    float progress_ = 0.0f;
    dk::Sprite* back_ = nullptr;  // child
    dk::Sprite* front_ = nullptr;  // child
};
