#pragma once
// Calls a function once, in the step that reaches it. The function may run, stop or remove actions
// and nodes, its own target included.
#include <functional>

#include "engine/scene/actions/ActionInstant.h"

namespace dk {

class CallFunc : public ActionInstant {
public:
    // An empty function is allowed: the action then does nothing and finishes.
    static CallFunc* create(const std::function<void()>& function);

    CallFunc* clone() const override;
    // A callback has no opposite: the same call.
    CallFunc* reverse() const override { return clone(); }
    void update(float t) override;
    virtual void execute();

protected:
    CallFunc() = default;

    std::function<void()> _function;
};

}  // namespace dk
