#pragma once
// Straight-line moves. Moves stack: several moves on one node, or code that moves the node
// meanwhile, add up instead of overwriting each other.
#include "engine/core/math/Vec2.h"
#include "engine/core/math/Vec3.h"
#include "engine/scene/actions/ActionInterval.h"

namespace dk {

class MoveBy : public ActionInterval {
public:
    // Duration in seconds; delta in points, in the parent's space.
    static MoveBy* create(float duration, const Vec2& delta);
    static MoveBy* create(float duration, const Vec3& delta);

    MoveBy* clone() const override;
    MoveBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    MoveBy() = default;

    Vec3 _delta;
    Vec3 _start;
    Vec3 _previous;
};

// Moves to an absolute position from wherever the node stands when the action starts; a 2D end
// position drives z to 0.
class MoveTo : public MoveBy {
public:
    // Duration in seconds; position in points, in the parent's space.
    static MoveTo* create(float duration, const Vec2& position);
    static MoveTo* create(float duration, const Vec3& position);

    MoveTo* clone() const override;
    MoveTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;

protected:
    MoveTo() = default;

private:
    Vec3 _end;
};

}  // namespace dk
