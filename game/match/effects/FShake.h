#pragma once
// Screen shake: for its whole duration the target jumps to a fresh random offset every frame, and
// goes back to where it would be without the shake when the action stops.
#include "engine/scene/actions/ActionInterval.h"

class FShake : public dk::ActionInterval {
public:
    // The same strength on both axes.
    static FShake* create(float duration, float strength);
    // Strengths in points: the largest displacement on each axis. Allocation failure is not caught.
    static FShake* create(float duration, float strengthX, float strengthY);

    // A fresh shake with the same duration and strengths and no offset applied. Only a caller that
    // holds a (non-const) FShake gets one: asked through the plain action interface a shake answers
    // null, as an interval action does.
    virtual FShake* clone();
    using dk::FiniteTimeAction::clone;

    // Two rand() draws per call, horizontal first; the progress is not used.
    void update(float t) override;
    // Takes the last offset back off the target, so overlapping shakes each undo only their own.
    void stop() override;

    float getStrengthX() const { return strengthX_; }
    float getStrengthY() const { return strengthY_; }
    float getLastOffsetX() const { return lastOffsetX_; }
    float getLastOffsetY() const { return lastOffsetY_; }

protected:
    FShake() = default;

private:
    float lastOffsetX_ = 0.0f;
    float lastOffsetY_ = 0.0f;
    float strengthX_ = 0.0f;
    float strengthY_ = 0.0f;
};
