#pragma once
// Moves along a cubic Bezier curve from where the node stands. Like straight moves, Bezier moves
// stack with other moves of the node.
#include "engine/core/math/Vec2.h"
#include "engine/scene/actions/ActionInterval.h"

namespace dk {

struct BezierConfig {
    Vec2 endPosition;
    Vec2 controlPoint1;
    Vec2 controlPoint2;
};

// The curve relative to the start point; the base of BezierTo.
class BezierBy : public ActionInterval {
public:
    void update(float t) override;

protected:
    BezierBy() = default;

    BezierConfig _config;
    Vec2 _start;
    Vec2 _previous;
};

class BezierTo : public BezierBy {
public:
    // Duration in seconds; the points in points, in the parent's space.
    static BezierTo* create(float duration, const BezierConfig& config);

    BezierTo* clone() const override;
    BezierTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;

protected:
    BezierTo() = default;

private:
    BezierConfig _toConfig;
};

}  // namespace dk
