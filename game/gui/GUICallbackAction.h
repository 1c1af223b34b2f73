#pragma once
// An interval action that drives any value: each step calls back with start + (end - start) x t
// and the progress t. Not cloned or reversed.
#include <functional>

#include "engine/scene/actions/ActionInterval.h"

class GUICallbackAction : public dk::ActionInterval {
public:
    using Callback = std::function<void(float value, float progress)>;

    static GUICallbackAction* create(Callback callback, float duration, float startValue, float endValue);

    void update(float t) override;

protected:
    GUICallbackAction() = default;

private:
    Callback callback_;
    float start_ = 0.0f;
    float end_ = 0.0f;
};
