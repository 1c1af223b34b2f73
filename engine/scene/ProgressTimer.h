#pragma once
// Least stand-in for the progress timer: a node that keeps a percentage, clamped to 0..100. The
// sprite it will show and its radial and bar geometry come with the real timer.
#include "engine/scene/Node.h"

namespace dk {

class Sprite;

class ProgressTimer : public Node {
public:
    static ProgressTimer* create(Sprite* sprite);
    ~ProgressTimer() override;

    float getPercentage() const { return _percentage; }
    void setPercentage(float percentage);
    Sprite* getSprite() const { return _sprite; }

protected:
    ProgressTimer() = default;

private:
    float _percentage = 0.0f;
    Sprite* _sprite = nullptr;
};

}  // namespace dk
