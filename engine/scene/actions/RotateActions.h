#pragma once
// Rotation over time, in degrees. Without the 3D form both axis rotations are driven (x and y take
// the same angle unless given apart); the 3D form drives the node's three rotation angles.
#include "engine/core/math/Vec3.h"
#include "engine/scene/actions/ActionInterval.h"

namespace dk {

// Turns to an absolute angle the shorter way for destinations within one turn of the start.
class RotateTo : public ActionInterval {
public:
    // Duration in seconds; angles in degrees, positive clockwise.
    static RotateTo* create(float duration, float angle);
    static RotateTo* create(float duration, const Vec3& angles);

    RotateTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    RotateTo() = default;

private:
    bool _is3D = false;
    Vec3 _destination;
    Vec3 _start;
    Vec3 _difference;
};

class RotateBy : public ActionInterval {
public:
    // Duration in seconds; angles in degrees, positive clockwise.
    static RotateBy* create(float duration, float angle);
    static RotateBy* create(float duration, float angleX, float angleY);
    static RotateBy* create(float duration, const Vec3& angles);

    RotateBy* clone() const override;
    RotateBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    RotateBy() = default;

private:
    bool _is3D = false;
    Vec3 _delta;
    Vec3 _start;
};

}  // namespace dk
