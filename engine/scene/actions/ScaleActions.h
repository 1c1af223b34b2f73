#pragma once
// Scale over time: ScaleTo to absolute factors, ScaleBy multiplies the scale the node has at start.
#include "engine/scene/actions/ActionInterval.h"

namespace dk {

class ScaleTo : public ActionInterval {
public:
    // One value sets x, y and z; two leave z at 1.
    // Duration in seconds; scales are factors (1: unscaled).
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float sx, float sy);
    static ScaleTo* create(float duration, float sx, float sy, float sz);

    ScaleTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    ScaleTo() = default;
    bool initWithDuration(float duration, float sx, float sy, float sz);

    float _startX = 1.0f, _startY = 1.0f, _startZ = 1.0f;
    float _endX = 1.0f, _endY = 1.0f, _endZ = 1.0f;  // the factors, for ScaleBy
    float _deltaX = 0.0f, _deltaY = 0.0f, _deltaZ = 0.0f;
};

class ScaleBy : public ScaleTo {
public:
    // Duration in seconds; the node's scale is multiplied by these factors.
    static ScaleBy* create(float duration, float scale);
    static ScaleBy* create(float duration, float sx, float sy);
    static ScaleBy* create(float duration, float sx, float sy, float sz);

    ScaleBy* clone() const override;
    // Scales by the reciprocal factors; null when a factor is 0, which has no reciprocal.
    ScaleBy* reverse() const override;
    void startWithTarget(Node* target) override;

protected:
    ScaleBy() = default;
};

}  // namespace dk
